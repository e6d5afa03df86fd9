// The startup chain from the real launch scene: the three ways to the main procedure, what the
// launch stores, the forced update and the failures a player sees with a retry.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "boot_run.h"
#include "engine/ui/canvas_group.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/null_audio_device.h"
#include "engine/core/platform.h"
#include "engine/render/quality_settings.h"
#include "engine/scene/world.h"
#include "engine/storage/preferences.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "framework/base/base_component.h"
#include "framework/procedure/procedure_manager.h"
#include "framework/resource/resource_manager.h"
#include "framework/scene/scene_manager.h"
#include "framework/setting/setting_manager.h"
#include "framework/setting/setting_store.h"
#include "framework/sound/sound_group.h"
#include "framework/sound/sound_manager.h"
#include "framework/ui/form_manager.h"
#include "game/frame/game_entry.h"
#include "game/frame/procedures/procedure_check_version.h"
#include "game/frame/procedures/procedure_preload.h"
#include "game/frame/procedures/procedure_update_resources.h"
#include "game/progress/player_service.h"
#include "game/services/ad_manager.h"
#include "game/ui/force_update_popup.h"
#include "game/ui/loading_page.h"
#include "support/log_capture.h"

namespace boot_test {
namespace {

using Kestrel::GameEntry;
using Kestrel::Procedure::ProcedureCheckVersion;
using Kestrel::Procedure::ProcedurePreload;
using Kestrel::Procedure::ProcedureUpdateResources;
using Kestrel::UI::Common::ForceUpdatePopup;
using Kestrel::UI::Common::LoadingPage;
using Names = std::vector<std::string>;

// Responses are served in order and the last one repeats, so one reply is enough for a run that
// asks once.
std::shared_ptr<ScriptedTransport::Shared> Replies(std::vector<carvex::WebResponse> responses) {
  auto web = std::make_shared<ScriptedTransport::Shared>();
  web->responses = std::move(responses);
  return web;
}

// The fields are success flag, body bytes and error text; success here means the request went
// through, not that the body can be read.
carvex::WebResponse Ok(const std::string& body) { return {true, std::vector<uint8_t>(body.begin(), body.end()), {}}; }
carvex::WebResponse Down() { return {false, {}, "connection refused"}; }

// Gets the manager's instance of T whether or not it is current, so a test can read what a
// procedure collected after start-up has moved on. The framework must be up, as the manager is not
// checked for null.
template <typename T>
T* Procedure() {
  return GameEntry::Procedure()->GetProcedure<T>();
}

/// Every live LoadingPage of the world (copies and the form).
std::vector<LoadingPage*> Pages(carvex::World& world) {
  std::vector<LoadingPage*> pages;
  world.FindComponents<LoadingPage>(pages);
  // FindComponents can still return pages whose object is already being destroyed; those must not
  // count as live.
  std::erase_if(pages, [](LoadingPage* p) { return p->GetObject().IsDestroying(); });
  return pages;
}

TEST(StartupChain, SinglePackageBootsToTheMainSceneThroughTheBinaryTables) {
  BootRun run(BootRun::Setup{});
  const std::string loadingPage = "Assets/Project/UI/UIPrefabs/Main/LoadingPage.prefab";
  bool pageSeen = false;  // the main scene loads behind the loading page
  for (int frame = 0; frame < 600 && run.Current() != "Main"; ++frame) {
    run.Step();
    pageSeen = pageSeen || (GameEntry::UI() && GameEntry::UI()->HasUIForm(loadingPage));
  }
  ASSERT_EQ(run.Current(), "Main");
  EXPECT_TRUE(pageSeen);
  // Once the scene is in, the page is on its way out (it stays up a little, then fades).
  ASSERT_EQ(Pages(run.GetApp().GetWorld()).size(), 1u);
  EXPECT_TRUE(Pages(run.GetApp().GetWorld()).front()->Dismissing());
  EXPECT_EQ(run.Procedures(), (Names{"Launch", "Splash", "InitResources", "Preload", "ChangeScene", "Main"}));

  // The tables were read in their binary form, and the scene loaded is "Main".
  const auto& loaded = Procedure<ProcedurePreload>()->LoadedFlag();
  EXPECT_EQ(loaded.size(), 4u);
  for (const auto& [asset, ok] : loaded) {
    EXPECT_TRUE(ok) << asset;
    EXPECT_TRUE(asset.ends_with(".bytes")) << asset;
  }
  EXPECT_EQ(GameEntry::Scene()->GetLoadedSceneAssetNames(), Names{"Assets/Project/Scenes/Main.scene"});
  EXPECT_EQ(GameEntry::Procedure()->Data().GetString("NextSceneId"), "Main");

  // The main procedure readied the ads and asked for the HUD in "Middle".
  EXPECT_TRUE(GameEntry::Ad()->Initialised());
  run.Step(3);
  EXPECT_EQ(run.Current(), "Main");  // never left
}

// However fast the scene loads, the page is up for 0.6 s of game time at full strength, lets
// taps through once the scene is in, fades out over 0.3 s and is gone.
TEST(StartupChain, TheLoadingPageStaysSixTenthsOfASecondThenFadesOutOverThreeTenths) {
  BootRun run(BootRun::Setup{});
  carvex::World& world = run.GetApp().GetWorld();
  const std::string loadingPage = "Assets/Project/UI/UIPrefabs/Main/LoadingPage.prefab";
  for (int frame = 0; frame < 600 && !(GameEntry::UI() && GameEntry::UI()->HasUIForm(loadingPage)); ++frame) run.Step();
  ASSERT_TRUE(GameEntry::UI()->HasUIForm(loadingPage));
  const double opened = world.GetTime().Now();
  LoadingPage* page = Pages(world).front();
  const carvex::CanvasGroup* group = page->GetComponent<carvex::CanvasGroup>();
  ASSERT_NE(group, nullptr);

  double fadeStart = -1.0, gone = -1.0;
  bool halfway = false;
  for (int frame = 0; frame < 300 && gone < 0.0; ++frame) {
    run.Step();
    const double t = world.GetTime().Now() - opened;
    if (!GameEntry::UI()->HasUIForm(loadingPage)) {
      gone = t;
      break;
    }
    if (group->alpha < 1.0f && fadeStart < 0.0) fadeStart = t;
    if (fadeStart < 0.0) {
      EXPECT_EQ(group->alpha, 1.0f) << t;
    }
    halfway = halfway || (group->alpha > 0.3f && group->alpha < 0.7f);
    if (run.Current() == "Main") {
      EXPECT_FALSE(group->blocksRaycasts) << t;
    }
  }
  const double frame = 1.0 / 60.0;
  EXPECT_NEAR(fadeStart, 0.6 + frame, frame + 1e-6);  // the first frame counted after the wait
  EXPECT_NEAR(gone, 0.9 + frame, 2 * frame + 1e-6);
  EXPECT_TRUE(halfway);
}

// Compared with the chain of the test above, InitResources is missing and Splash leads straight to
// Preload.
TEST(StartupChain, TheEditorFlagSkipsTheResourceSteps) {
  BootRun run(BootRun::Setup{}.EditorResourceMode());
  ASSERT_TRUE(run.RunUntil("Main"));
  EXPECT_EQ(run.Procedures(), (Names{"Launch", "Splash", "Preload", "ChangeScene", "Main"}));
}

// Each case gives a different route to Main. A stale list adds UpdateVersion and a non-empty
// resource list adds UpdateResources; with neither, CheckResources leads directly to Preload.
TEST(StartupChain, UpdatableModeChecksTheVersionAndDownloadsWhatChanged) {
  struct Case {
    const char* what;
    bool staleList;
    std::vector<FakeUpdater::Resource> resources;
    Names chain;
  };
  const Case cases[] = {
      {"nothing to update", false, {}, {"Launch", "Splash", "CheckVersion", "CheckResources", "Preload", "ChangeScene", "Main"}},
      {"three resources, stale list",
       true,
       {{"a.bytes", 1000}, {"b.prefab", 2000}, {"c.png", 3000}},
       {"Launch", "Splash", "CheckVersion", "UpdateVersion", "CheckResources", "UpdateResources", "Preload",
        "ChangeScene", "Main"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto updater = std::make_shared<FakeUpdater::Shared>();
    updater->versionListStale = c.staleList;
    updater->resources = c.resources;
    // Without the C++ escapes the prefix holds single backslashes inside the path and two after
    // the colon; VersionReply escapes them again for JSON.
    auto web = Replies({Ok(VersionReply(false, "http:\\\\127.0.0.1\\res\\"))});
    BootRun run(BootRun::Setup{}.Updatable(web, updater));
    ASSERT_TRUE(run.RunUntil("Main"));
    EXPECT_EQ(run.Procedures(), c.chain);
    // The platform's name is filled into the address, and exactly one request is made. The
    // expected name is Linux, so this test holds on that platform.
    ASSERT_EQ(web->uris, Names{"https://carvex.example/version/Linux.json"});
    // Backslashes of the reply's prefix reach the resource manager as slashes.
    EXPECT_EQ(GameEntry::Resource()->UpdatePrefixUri(), "http://127.0.0.1/res/");
    // The version list is requested only when stale, so the fields copied from the reply can be
    // checked in that case alone.
    if (c.staleList) {
      EXPECT_EQ(updater->versionListSeen.length, 100);
      EXPECT_EQ(updater->versionListSeen.hashCode, 101);
      EXPECT_EQ(updater->versionListSeen.zipLength, 60);
      EXPECT_EQ(updater->versionListSeen.zipHashCode, 61);
    }
    EXPECT_EQ(updater->updateCalls, c.resources.empty() ? 0 : 1);
    // The keys one procedure hands the next are gone once read; only the scene name stays.
    EXPECT_EQ(GameEntry::Procedure()->Data().Count(), 1u);
    if (!c.resources.empty()) {
      // Read after Main is reached: the procedure keeps its counts after it has been left.
      const ProcedureUpdateResources* update = Procedure<ProcedureUpdateResources>();
      EXPECT_EQ(update->UpdateSuccessCount(), 3);
      ASSERT_EQ(update->LengthData().size(), 3u);
      EXPECT_EQ(update->LengthData()[2].Name(), "c.png");
      // The compressed length; the fake reports 6000 as the unpacked one.
      EXPECT_EQ(update->LengthData()[2].Length, 3000);
      EXPECT_EQ(update->Page(), nullptr);  // the page goes with the procedure
    }
  }
}

TEST(StartupChain, AForcedUpdateStopsAtThePopupWhoseButtonsOpenTheStoreOrQuit) {
  struct Case {
    const char* linuxUrl;
    bool opens;
  };
  // With no store address configured the accept button must open nothing; with one it must open
  // exactly that address.
  for (const Case c : {Case{"", false}, Case{"https://carvex.example/download/linux", true}}) {
    SCOPED_TRACE(c.linuxUrl);
    // The build information is assembled as JSON text: the raw string stops inside the open quote
    // of LinuxAppUrl, and the address and closing characters follow.
    const std::string buildInfo =
        std::string(R"({"CheckVersionUrl": "https://v.example/{0}.json", "LinuxAppUrl": ")") + c.linuxUrl + "\"}";
    BootRun run(BootRun::Setup{}
                    .Updatable(Replies({Ok(VersionReply(true))}), std::make_shared<FakeUpdater::Shared>())
                    .BuildInfo(buildInfo));
    ASSERT_TRUE(run.RunUntil("CheckVersion"));
    // A long wait, to show that no timeout or later frame carries start-up past the popup.
    run.Step(120);
    EXPECT_EQ(run.Current(), "CheckVersion");  // start-up does not go on

    std::vector<ForceUpdatePopup*> popups;
    run.GetApp().GetWorld().FindComponents<ForceUpdatePopup>(popups);
    ASSERT_EQ(popups.size(), 1u);
    ASSERT_TRUE(popups[0]->btnAccept);
    // Capturing starts just before the click, so boot-time log lines cannot satisfy the check.
    carvex::testing::LogCapture logs;
    popups[0]->btnAccept->Click();
    EXPECT_EQ(logs.Contains("open URL 'https://carvex.example/download/linux'"), c.opens);
    // Opening the store leaves the game running and the popup usable; the cancel button is what
    // quits.
    EXPECT_FALSE(run.GetApp().QuitRequested());
    run.Step();
    popups[0]->btnCancel->Click();
    EXPECT_TRUE(run.GetApp().QuitRequested());
  }
}

TEST(StartupChain, TheFirstLaunchStoresTheSoundSettingsAndALaterOneKeepsThem) {
  const auto dataDir = std::filesystem::temp_directory_path() / ("carvex_boot_keep_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dataDir);
  {
    carvex::QualitySettings::SetQualityLevel(1);
    BootRun run(BootRun::Setup{}.DataDir(dataDir));
    ASSERT_TRUE(run.RunUntil("Splash"));
    carvex::SettingManager& s = *GameEntry::Setting();
    EXPECT_FALSE(s.GetBool("Setting.MusicMuted", true));
    EXPECT_FLOAT_EQ(s.GetFloat("Setting.MusicVolume"), 0.3f);
    EXPECT_FALSE(s.GetBool("Setting.SoundMuted", true));
    EXPECT_FLOAT_EQ(s.GetFloat("Setting.SoundVolume"), 1.0f);
    EXPECT_FALSE(s.GetBool("Setting.UISoundMuted", true));
    EXPECT_FLOAT_EQ(s.GetFloat("Setting.UISoundVolume"), 1.0f);
    EXPECT_EQ(carvex::QualitySettings::GetQualityLevel(), 5);
    EXPECT_FALSE(s.Has("Setting.QualityLevel"));  // read with its default, never written
    EXPECT_EQ(carvex::Preferences((dataDir / "preferences.db").string()).GetInt("first_start"), 1);
    // The player's own choices of this run.
    s.SetBool("Setting.MusicMuted", true);
    s.SetFloat("Setting.SoundVolume", 0.25f);
    s.SetInt("Setting.QualityLevel", 2);
  }
  {
    BootRun run(BootRun::Setup{}.DataDir(dataDir));
    ASSERT_TRUE(run.RunUntil("Splash"));
    carvex::SettingManager& s = *GameEntry::Setting();
    EXPECT_TRUE(s.GetBool("Setting.MusicMuted"));
    EXPECT_TRUE(GameEntry::Sound()->GetSoundGroup("Music")->Muted());
    EXPECT_FLOAT_EQ(s.GetFloat("Setting.SoundVolume"), 0.25f);
    EXPECT_FLOAT_EQ(s.GetFloat("Setting.MusicVolume"), 0.3f);
    EXPECT_EQ(carvex::QualitySettings::GetQualityLevel(), 2);
    EXPECT_TRUE(carvex::QualitySettings::Chosen());  // the automatic quality leaves it alone
  }
  carvex::QualitySettings::Reset();
  std::filesystem::remove_all(dataDir);
  {
    // Nothing stored on a machine where the automatic quality holds the level at 1 (a software
    // rasteriser): the launch's default stays under it, and nothing is written.
    carvex::QualitySettings::LowerCeiling(1);
    BootRun run(BootRun::Setup{}.DataDir(dataDir));
    ASSERT_TRUE(run.RunUntil("Splash"));
    EXPECT_EQ(carvex::QualitySettings::GetQualityLevel(), 1);
    EXPECT_FALSE(carvex::QualitySettings::Chosen());
    EXPECT_FALSE(GameEntry::Setting()->Has("Setting.QualityLevel"));
  }
  carvex::QualitySettings::Reset();
  std::filesystem::remove_all(dataDir);
}

TEST(StartupChain, TheSettingsFormsStoredTogglesWinOverTheGroupVolumesBeforeTheFirstSound) {
  struct Case {
    const char* name;
    std::optional<bool> soundOn, vibrationOn;  ///< stored by an earlier run; nothing: never toggled
    float music;                               ///< volume of the first sound played (the music)
    bool shaking;
  };
  const Case cases[] = {
      {"first start", std::nullopt, std::nullopt, 0.3f, true},
      {"both off", false, false, 0.0f, false},
      {"both on again", true, true, 0.3f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto dataDir = std::filesystem::temp_directory_path() / ("carvex_boot_toggles_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    {
      carvex::SettingStore store((dataDir / carvex::SettingStore::kFileName).string());
      if (c.soundOn) store.SetBool("Setting.SoundOn", *c.soundOn);
      if (c.vibrationOn) store.SetBool("Setting.VibrationOn", *c.vibrationOn);
      store.Save();
    }
    PlayerService::Instance().ResetRunState();
    {
      BootRun run(BootRun::Setup{}.DataDir(dataDir));
      ASSERT_TRUE(run.RunUntil("Main"));
      auto& device = static_cast<carvex::NullAudioDevice&>(
          run.GetApp().GetWorld().GetSystem<carvex::AudioSystem>()->Device());
      for (int i = 0; i < 60 && !device.LastCall(carvex::NullAudioDevice::CallKind::Play); ++i) run.Step();
      const auto& calls = device.Calls();
      const auto play = std::find_if(calls.begin(), calls.end(), [](const carvex::NullAudioDevice::Call& call) {
        return call.kind == carvex::NullAudioDevice::CallKind::Play;
      });
      ASSERT_NE(play, calls.end());
      EXPECT_FLOAT_EQ(play->volume, c.music);
      EXPECT_EQ(PlayerService::Instance().IsShaking(), c.shaking);
      // The launch's own steps ran as ever: the stored volumes are the player's, not the toggle's.
      carvex::SettingManager& s = *GameEntry::Setting();
      EXPECT_FLOAT_EQ(s.GetFloat("Setting.MusicVolume"), 0.3f);
      EXPECT_FLOAT_EQ(s.GetFloat("Setting.SoundVolume"), 1.0f);
      EXPECT_EQ(s.Has("Setting.SoundOn"), c.soundOn.has_value());
      EXPECT_EQ(s.Has("Setting.VibrationOn"), c.vibrationOn.has_value());
      EXPECT_FLOAT_EQ(GameEntry::Sound()->GetSoundGroup("Sound")->Volume(), c.soundOn == false ? 0.0f : 1.0f);
    }
    std::filesystem::remove_all(dataDir);
  }
  PlayerService::Instance().ResetRunState();
}

TEST(StartupChain, AFailedVersionRequestIsShownAndRetried) {
  struct Case {
    const char* what;
    carvex::WebResponse first;
    const char* message;
  };
  const Case cases[] = {
      {"request fails", Down(), "无法连接到服务器，请检查网络后重试。"},
      {"reply does not read", Ok("<html>502</html>"), "版本信息读取失败，请稍后重试。"},
      // Not "version 0, nothing to do": a reply without its required keys does not read.
      {"an empty object", Ok("{}"), "版本信息读取失败，请稍后重试。"},
      {"no version list", Ok(R"({"InternalResourceVersion": 7, "UpdatePrefixUri": "http://x/"})"),
       "版本信息读取失败，请稍后重试。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto web = Replies({c.first, Ok(VersionReply(false))});
    BootRun run(BootRun::Setup{}.Updatable(web, std::make_shared<FakeUpdater::Shared>()));
    ASSERT_TRUE(run.RunUntil("CheckVersion"));
    run.Step(10);
    EXPECT_EQ(run.Current(), "CheckVersion");
    LoadingPage* page = Procedure<ProcedureCheckVersion>()->FailurePage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->NoticeMessage(), c.message);
    page->retryButton->Click();
    EXPECT_FALSE(page->NoticeShown());
    ASSERT_TRUE(run.RunUntil("Main"));
    EXPECT_EQ(web->uris.size(), 2u);
  }
}

// A CRC-32 of 2^31 or more, as other publishing tools write it (unsigned), reads: its 32 bits
// reach the updater unchanged.
TEST(StartupChain, UnsignedHashCodesInTheReplyReadAsTheirBits) {
  auto updater = std::make_shared<FakeUpdater::Shared>();
  updater->versionListStale = true;
  auto web = Replies({Ok(R"({"InternalResourceVersion": 7, "UpdatePrefixUri": "http://x/", "VersionListLength": 100,
                              "VersionListHashCode": 3735928559, "VersionListZipLength": 60,
                              "VersionListZipHashCode": 2147483648})")});
  BootRun run(BootRun::Setup{}.Updatable(web, updater));
  ASSERT_TRUE(run.RunUntil("Main"));
  EXPECT_EQ(static_cast<uint32_t>(updater->versionListSeen.hashCode), 3735928559u);
  EXPECT_EQ(static_cast<uint32_t>(updater->versionListSeen.zipHashCode), 2147483648u);
  EXPECT_EQ(updater->versionListSeen.length, 100);
}

// A failed version check offers "play offline" beside the retry: the game goes on with the
// resources it has and asks nothing more. With no network at all it goes on by itself after one
// try. Either way the next start checks again.
TEST(StartupChain, AFailedVersionCheckCanBePlayedOfflineAndGoesOnByItselfWithNoNetwork) {
  for (const bool network : {true, false}) {
    SCOPED_TRACE(network ? "a network, no server" : "no network");
    carvex::Platform::ForceInternetReachability(
        network ? carvex::NetworkReachability::ReachableViaLocalAreaNetwork : carvex::NetworkReachability::NotReachable);
    auto web = Replies({Down(), Ok(VersionReply(false))});
    auto updater = std::make_shared<FakeUpdater::Shared>();
    BootRun run(BootRun::Setup{}.Updatable(web, updater));
    ASSERT_TRUE(run.RunUntil("CheckVersion"));
    run.Step(10);
    if (network) {
      EXPECT_EQ(run.Current(), "CheckVersion") << "waits for the player";
      LoadingPage* page = Procedure<ProcedureCheckVersion>()->FailurePage();
      ASSERT_NE(page, nullptr);
      ASSERT_TRUE(page->offlineButton);
      EXPECT_TRUE(page->offlineButton->GetObject().ActiveInHierarchy());
      EXPECT_TRUE(page->retryButton->GetObject().ActiveInHierarchy());
      EXPECT_EQ(page->offlineButton->GetObject().GetComponentInChildren<carvex::Text>()->text, "离线游戏");
      page->offlineButton->Click();
    }
    ASSERT_TRUE(run.RunUntil("Main"));
    EXPECT_EQ(run.Procedures(), (Names{"Launch", "Splash", "CheckVersion", "InitResources", "Preload", "ChangeScene", "Main"}));
    EXPECT_EQ(web->uris.size(), 1u) << "one try, nothing more";
    EXPECT_EQ(updater->versionListCalls + updater->updateCalls, 0);
  }
  carvex::Platform::ForceInternetReachability(std::nullopt);
}

TEST(StartupChain, AFailedUpdateOffersARetryAndACarrierNetworkAsksFirst) {
  auto updater = std::make_shared<FakeUpdater::Shared>();
  updater->resources = {{"a.bytes", 1536}};
  // Each counter makes one attempt fail and the next succeed, so the player has to retry twice:
  // once for the version list and once for the download.
  updater->failUpdates = 1;
  updater->failVersionLists = 1;
  updater->versionListStale = true;
  // The updatable run is built first and the carrier network is forced on before any frame is
  // stepped, so the whole chain sees it.
  BootRun run(BootRun::Setup{}.Updatable(Replies({Ok(VersionReply(false))}), updater));
  carvex::Platform::ForceInternetReachability(carvex::NetworkReachability::ReachableViaCarrierDataNetwork);

  // The version list fails once: a retry gets it.
  ASSERT_TRUE(run.RunUntil("UpdateVersion"));
  run.Step(3);
  std::vector<LoadingPage*> pages = Pages(run.GetApp().GetWorld());
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0]->NoticeMessage(), "资源列表更新失败，请重试。");
  // The second attempt succeeds and clears the stale flag, so the chain can go on to the resource
  // steps.
  pages[0]->retryButton->Click();
  ASSERT_TRUE(run.RunUntil("UpdateResources"));
  run.Step(5);

  // On carrier data nothing downloads until the player agrees, told the size.
  EXPECT_EQ(updater->updateCalls, 0);
  LoadingPage* page = Procedure<ProcedureUpdateResources>()->Page();
  ASSERT_NE(page, nullptr);
  // The size shown is the compressed total, 1536 bytes or 1.50 KB, not the doubled unpacked size.
  EXPECT_EQ(page->NoticeMessage(), "正在使用移动数据网络，需要下载 1.50 KB，是否继续？");
  // The asking notice offers download and the failure notice offers retry; the two buttons must
  // not show together.
  EXPECT_TRUE(page->downloadButton->GetObject().ActiveSelf());
  EXPECT_FALSE(page->retryButton->GetObject().ActiveSelf());
  page->downloadButton->Click();
  // The click starts the update directly, with no frame in between, and the fake reports its
  // failure within the same call.
  EXPECT_EQ(updater->updateCalls, 1);

  // The first update fails: the page says so and a retry finishes it.
  run.Step(3);
  EXPECT_EQ(run.Current(), "UpdateResources");
  // `page` is still the same object here, because the procedure that holds it has not been left.
  EXPECT_EQ(page->NoticeMessage(), "资源下载失败，请检查网络后重试。");
  page->retryButton->Click();
  ASSERT_TRUE(run.RunUntil("Main"));
  // The failed attempt and its retry.
  EXPECT_EQ(updater->updateCalls, 2);
  // The forced network kind is process-wide; left in place, it would make later updating tests
  // stop at the carrier prompt.
  carvex::Platform::ForceInternetReachability(std::nullopt);
}

TEST(StartupChain, QuittingAtTheCarrierPromptEndsTheGame) {
  auto updater = std::make_shared<FakeUpdater::Shared>();
  updater->resources = {{"a.bytes", 10}};
  BootRun run(BootRun::Setup{}.Updatable(Replies({Ok(VersionReply(false))}), updater));
  carvex::Platform::ForceInternetReachability(carvex::NetworkReachability::ReachableViaCarrierDataNetwork);
  ASSERT_TRUE(run.RunUntil("UpdateResources"));
  // One frame after the procedure is entered its page is expected to exist; the next line uses it
  // without a null check.
  run.Step();
  Procedure<ProcedureUpdateResources>()->Page()->quitButton->Click();
  EXPECT_TRUE(run.GetApp().QuitRequested());
  // Quitting at the prompt must not have started any download.
  EXPECT_EQ(updater->updateCalls, 0);
  carvex::Platform::ForceInternetReachability(std::nullopt);
}

}  // namespace
}  // namespace boot_test
