// The updatable startup chain from the real launch scene against the loopback update server, as
// `carvex --update-url` runs it: with and without resources to download (the game then plays with
// the downloaded table), a forced update from the server, and a broken download that is retried,
// rejected, offered again on the loading page and then finished. Each with the desktop's updater
// (downloads on a work thread) and the browser build's (a transport polled on the main thread).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/core/paths.h"
#include "engine/core/trace.h"
#include "engine/scene/world.h"
#include "engine/serial/json.h"
#include "engine/ui/button.h"
#include "framework/procedure/procedure_manager.h"
#include "framework/resource/installed_resources.h"
#include "framework/web/curl_web_transport.h"
#include "game/app/app.h"
#include "game/frame/game_entry.h"
#include "game/frame/procedures/procedure_update_resources.h"
#include "game/progress/player_service.h"
#include "game/ui/force_update_popup.h"
#include "game/ui/loading_page.h"
#include "publish/publisher.h"
#include "support/update_server.h"

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;
constexpr const char* kSoundTable = "Assets/Project/DataTables/CarvexSoundInfo";

// The test parameter: WorkThread leaves the app's default updater in place, Polled hands it a
// transport factory in Boot.
enum class Updater { WorkThread, Polled };

// Holds one update server and one game at a time. Publish fills the release folder that the server
// reads, and Boot starts the game on the data folder. That folder lives as long as the test, so a
// second Boot sees what the first one installed.
struct UpdateChain : ::testing::TestWithParam<Updater> {
  fs::path root, release, data;
  std::unique_ptr<carvex::test::UpdateServer> server;
  std::unique_ptr<carvex::App> app;
  // Trace lines since the last Boot, parsed; Procedures reads the path through the startup chain
  // from them.
  std::vector<carvex::Json> trace;

  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "carvex-update-chain-XXXXXX").string();
    root = mkdtemp(pattern.data());
    release = root / "release";
    data = root / "data";
    server = std::make_unique<carvex::test::UpdateServer>(release);
    ASSERT_TRUE(server->Start());
  }
  // The app goes first, while the server it may still talk to is running. The trace writer
  // captures this fixture, so it is removed before the fixture is destroyed.
  void TearDown() override {
    app.reset();
    carvex::Trace::SetWriter({});
    server.reset();
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  // Publishes the repository's assets as `version`; with `changeSound` the sound of cut kind 1
  // becomes "Slice Wood" in the text table and in the binary one the game loads, and the level
  // table's text form gains a comment line (three resources change).
  void Publish(int version, bool changeSound) {
    const fs::path source = root / ("src" + std::to_string(version));
    fs::create_directories(source);
    // Works on a copy, so the edits below do not touch the repository's assets.
    fs::copy(fs::current_path() / "Assets", source / "Assets", fs::copy_options::recursive);
    if (changeSound) {
      const fs::path text = source / (std::string(kSoundTable) + ".txt");
      std::ifstream in(text);
      std::stringstream table;
      table << in.rdbuf();
      std::string content = table.str();
      const size_t at = content.find("Slice Fruit");
      // If the table's text ever changes, this stops the test here and not later with a puzzling
      // count of resources.
      ASSERT_NE(at, std::string::npos);
      // The 11 is the length of "Slice Fruit"; only its first occurrence is replaced.
      content.replace(at, 11, "Slice Wood");
      // The temporary stream is closed at the end of this statement, so the table compiler below
      // reads the finished file.
      std::ofstream(text, std::ios::trunc) << content;
      // The binary table is built again from the edited text, which makes both forms of the sound
      // table differ from the bundled ones.
      const std::string command = std::string(CARVEX_TABLEC) + " '" + text.string() + "' '" +
                                  (source / (std::string(kSoundTable) + ".bytes")).string() + "'";
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
      // Only the text form changes and the binary one is not rebuilt, so the release holds a
      // changed .txt beside an unchanged .bytes. The first test uses this to check that files are
      // compared one by one.
      std::ofstream(source / "Assets/Project/DataTables/LevelMapInfo.txt", std::ios::app) << "#\t下载的版本\n";
    }
    carvex::PublishOptions options;
    options.assetRoot = source;
    options.outDir = release;
    options.internalResourceVersion = version;
    ASSERT_TRUE(carvex::PublishRelease(options).ok);
  }

  // Boots the game the way `carvex --update-url` does, on the kept data folder.
  void Boot() {
    // The old game is shut down before the new one is built, so two of them never work on the same
    // data folder.
    app.reset();
    trace.clear();
    carvex::AppOptions options;
    options.assetRoot = fs::current_path().string();
    options.dataDir = data.string();
    options.updateUrl = server->VersionUrl();
    options.webTransport = std::make_unique<carvex::CurlWebTransport>();
    // Only the Polled variant sets the factory; the transport set above is given in both variants.
    if (GetParam() == Updater::Polled)
      options.updateTransport = [] { return std::make_unique<carvex::CurlWebTransport>(); };
    app = std::make_unique<carvex::App>(std::move(options));
    carvex::World& world = app->GetWorld();
    // Set before Boot, so that the very first procedure is in the trace as well.
    carvex::Trace::SetWriter([this](const std::string& line) { trace.push_back(carvex::Json::parse(line)); });
    // The clock functions refer to the world of this app, so they must be set again for each new
    // one.
    carvex::Trace::SetClock([&world] { return world.GetTime().FrameCount(); }, [&world] { return world.GetTime().Now(); });
    ASSERT_TRUE(app->Boot());
  }

  // Gives an empty name while there is no procedure manager or no current procedure, so it can be
  // polled at any point of the startup.
  std::string Current() const {
    const carvex::ProcedureManager* procedures = Kestrel::GameEntry::Procedure();
    const carvex::Procedure* current = procedures ? procedures->CurrentProcedure() : nullptr;
    return current ? Short(current->TypeName()) : std::string();
  }
  static std::string Short(const std::string& type) {
    const std::string prefix = "Kestrel.Procedure.Procedure";
    // Searching backwards from position 0 is a test for a prefix:
    // "Kestrel.Procedure.ProcedureMain" becomes "Main", and a name without the prefix is returned
    // whole.
    return type.rfind(prefix, 0) == 0 ? type.substr(prefix.size()) : type;
  }
  Names Procedures() const {
    Names names;
    for (const carvex::Json& line : trace)
      if (line.value("kind", "") == "procedure") names.push_back(Short(line.value("name", "")));
    return names;
  }
  // Steps frames (real time passes for the transfers) until `done`, for at most 30 s.
  bool StepUntil(const std::function<bool()>& done) {
    // The limit is real time and not a number of frames, because the transfers run on real time.
    // The condition is tested first, so one that already holds takes no step.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (std::chrono::steady_clock::now() > giveUp) return false;
      app->Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // The current procedure is looked at only between frames, so one that is entered and left within
  // a single step is missed here. Procedures reads the full path from the trace.
  bool RunUntil(const std::string& name) {
    return StepUntil([&] { return Current() == name; });
  }
  // The procedure can be asked for even when it is not the current one; the first test reads its
  // counters after the game has reached Main.
  Kestrel::Procedure::ProcedureUpdateResources* Update() const {
    return Kestrel::GameEntry::Procedure()->GetProcedure<Kestrel::Procedure::ProcedureUpdateResources>();
  }
  // Reads the version list from the data folder itself, independent of what the running game
  // reports; the result is empty if it cannot be loaded.
  std::optional<carvex::VersionList> Installed() const {
    std::string why;
    return carvex::InstalledResources(data / "Resources").Load(why);
  }
  // A downloaded asset resolves to a path inside the data folder, while one that was not replaced
  // resolves to the bundled assets.
  bool Downloaded(const std::string& name) const {
    return carvex::Paths::ResolveAsset(name).rfind(data.string(), 0) == 0;
  }
};

TEST_P(UpdateChain, DownloadsWhatChangedAndTheGamePlaysWithIt) {
  Publish(3, /*changeSound=*/true);
  Boot();
  ASSERT_TRUE(RunUntil("Main"));
  EXPECT_EQ(Procedures(), (Names{"Launch", "Splash", "CheckVersion", "UpdateVersion", "CheckResources",
                                 "UpdateResources", "Preload", "ChangeScene", "Main"}));
  // The three changed files, nothing else, each counted to its full download length.
  const std::optional<carvex::VersionList> installed = Installed();
  ASSERT_TRUE(installed);
  // The three are the sound table as .txt and .bytes, and the level table's .txt.
  ASSERT_EQ(installed->resources.size(), 3u);
  EXPECT_EQ(Update()->UpdateSuccessCount(), 3);
  ASSERT_EQ(Update()->LengthData().size(), 3u);
  for (const auto& counted : Update()->LengthData()) {
    const carvex::VersionListEntry* entry = installed->Find(counted.Name());
    ASSERT_NE(entry, nullptr) << counted.Name();
    // The length counted is that of the compressed file, which is what is transferred, not the
    // size after unpacking.
    EXPECT_EQ(counted.Length, static_cast<int32_t>(entry->compressedLength)) << counted.Name();
  }
  EXPECT_TRUE(Downloaded(std::string(kSoundTable) + ".bytes"));
  EXPECT_FALSE(Downloaded("Assets/Project/DataTables/LevelMapInfo.bytes"));
  // Goes through the table the game has loaded, so it shows that the downloaded file is not only
  // stored but also used.
  EXPECT_EQ(PlayerService::Instance().GetDRCarvexSoundInfo(1), "Slice Wood");

  // The next start finds the version list current and downloads nothing.
  Boot();
  ASSERT_TRUE(RunUntil("Main"));
  EXPECT_EQ(Procedures(), (Names{"Launch", "Splash", "CheckVersion", "CheckResources", "Preload", "ChangeScene", "Main"}));
  // The server counts over both starts, so 1 means that the second start did not ask for the file
  // again.
  EXPECT_EQ(server->RequestCount(std::string(kSoundTable) + ".bytes"), 1);
  EXPECT_EQ(PlayerService::Instance().GetDRCarvexSoundInfo(1), "Slice Wood");
}

// The version number is new but the contents are the same: the version list is still fetched,
// hence UpdateVersion, and the check then finds nothing to download.
TEST_P(UpdateChain, AReleaseWithNothingNewGoesFromTheCheckToPreload) {
  Publish(3, /*changeSound=*/false);
  Boot();
  ASSERT_TRUE(RunUntil("Main"));
  EXPECT_EQ(Procedures(), (Names{"Launch", "Splash", "CheckVersion", "UpdateVersion", "CheckResources", "Preload",
                                 "ChangeScene", "Main"}));
  EXPECT_FALSE(Downloaded(std::string(kSoundTable) + ".bytes"));
  EXPECT_EQ(PlayerService::Instance().GetDRCarvexSoundInfo(1), "Slice Fruit");
  // The first start kept the new version list, so this one passes over UpdateVersion too.
  Boot();
  ASSERT_TRUE(RunUntil("Main"));
  EXPECT_EQ(Procedures(), (Names{"Launch", "Splash", "CheckVersion", "CheckResources", "Preload", "ChangeScene", "Main"}));
}

// Other publishing tools write a CRC-32 unsigned; about half of all lists have one of 2^31 or
// more, which the game once refused. A release whose list hash is one downloads and installs.
TEST_P(UpdateChain, AReplyWithItsHashesWrittenUnsignedIsRead) {
  carvex::test::UpdateServer::Switches unsignedHashes;
  unsignedHashes.unsignedHashes = true;
  server->SetSwitches(unsignedHashes);
  uint32_t zipHash = 0;
  for (int version = 3; version < 20 && zipHash < 0x80000000u; ++version) {
    Publish(version, /*changeSound=*/true);
    std::vector<uint8_t> reply;
    ASSERT_TRUE(carvex::test::FetchOnce(server->BaseUrl() + "Linux.json", reply));
    zipHash = carvex::Json::parse(std::string(reply.begin(), reply.end()))["VersionListZipHashCode"].get<uint32_t>();
  }
  ASSERT_GE(zipHash, 0x80000000u) << "no release with a list hash of 2^31 or more";
  Boot();
  ASSERT_TRUE(RunUntil("Main"));
  ASSERT_TRUE(Installed());
  EXPECT_EQ(Installed()->resources.size(), 3u);
  EXPECT_EQ(PlayerService::Instance().GetDRCarvexSoundInfo(1), "Slice Wood");
}

TEST_P(UpdateChain, AForcedUpdateFromTheServerStopsAtThePopup) {
  Publish(3, /*changeSound=*/false);
  carvex::test::UpdateServer::Switches forced;
  forced.forceUpdate = true;
  server->SetSwitches(forced);
  Boot();
  ASSERT_TRUE(RunUntil("CheckVersion"));
  std::vector<Kestrel::UI::Common::ForceUpdatePopup*> popups;
  // The popup appears some time after the procedure is entered, so it is waited for separately.
  ASSERT_TRUE(StepUntil([&] {
    app->GetWorld().FindComponents<Kestrel::UI::Common::ForceUpdatePopup>(popups);
    return !popups.empty();
  }));
  // Another 60 frames show that the chain really waits at the popup and was not merely caught on
  // its way to the next procedure.
  for (int i = 0; i < 60; ++i) app->Step();
  EXPECT_EQ(Current(), "CheckVersion");
  EXPECT_EQ(popups.size(), 1u);
  // No resource is fetched while the forced update is pending.
  EXPECT_EQ(server->RequestCount(std::string(kSoundTable) + ".bytes"), 0);
}

TEST_P(UpdateChain, ACorruptDownloadIsRetriedRejectedAndTheLoadingPageRetriesIt) {
  Publish(3, /*changeSound=*/true);
  const std::string table = std::string(kSoundTable) + ".bytes";
  carvex::test::UpdateServer::Switches corrupt;
  // Only this one resource is served broken, so a failure can be traced to it alone.
  corrupt.corruptResource = table;
  server->SetSwitches(corrupt);
  Boot();
  ASSERT_TRUE(RunUntil("UpdateResources"));
  Kestrel::UI::Common::LoadingPage* page = nullptr;
  ASSERT_TRUE(StepUntil([&] {
    page = Update()->Page();
    // The page may not exist yet when the procedure is entered, so the pointer is tested before
    // the notice is read.
    return page && !page->NoticeMessage().empty();
  }));
  EXPECT_EQ(page->NoticeMessage(), "资源下载失败，请检查网络后重试。");
  EXPECT_EQ(Current(), "UpdateResources");
  EXPECT_EQ(server->RequestCount(table), 4);  // the try and three retries
  // The rejected file must not replace the bundled table; the asset still resolves outside the
  // data folder.
  EXPECT_FALSE(Downloaded(table));

  // Default switches make the server answer correctly again; this has to happen before the click,
  // or the retry would meet the same broken file.
  server->SetSwitches({});
  ASSERT_TRUE(page->retryButton);
  page->retryButton->Click();
  ASSERT_TRUE(RunUntil("Main"));
  // Four failed requests and a single good one: the button fetches the file once more and the
  // chain then runs on to Main.
  EXPECT_EQ(server->RequestCount(table), 5);
  EXPECT_TRUE(Downloaded(table));
  EXPECT_EQ(PlayerService::Instance().GetDRCarvexSoundInfo(1), "Slice Wood");
}

// Runs every test of the fixture once per updater, so both have to give the same procedures,
// counts and files.
INSTANTIATE_TEST_SUITE_P(Updaters, UpdateChain, ::testing::Values(Updater::WorkThread, Updater::Polled),
                         [](const ::testing::TestParamInfo<Updater>& info) {
                           // The text returned becomes the end of the test's name, so a failure
                           // shows which updater it belongs to.
                           return info.param == Updater::Polled ? "Polled" : "WorkThread";
                         });

}  // namespace
