// The game as the real boot leaves it: the HUD the main procedure opened and what its opening
// started (the music, the tip bubble, the coin counter), the key and the tap that jump before the
// first tap of a level, the equipped skin found again after the program restarts, and what the
// preload and the scene change show on the way.

#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "boot_run.h"
#include "engine/input/input.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "framework/event/event_pool.h"
#include "framework/sound/sound_agent.h"
#include "framework/sound/sound_manager.h"
#include "framework/ui/form.h"
#include "framework/ui/form_events.h"
#include "framework/ui/form_group.h"
#include "framework/ui/form_manager.h"
#include "game/frame/asset_util.h"
#include "game/frame/game_entry.h"
#include "game/frame/sound_extension.h"
#include "game/gameplay/game_mgr.h"
#include "game/gameplay/player_control.h"
#include "game/progress/player_skin_date.h"
#include "game/services/remote_config_component.h"
#include "game/ui/game_form.h"
#include "game/ui/loading_page.h"

namespace boot_test {
namespace {

using Kestrel::GameEntry;
using Kestrel::Utils::AssetUtil;

/// Every form opened during a boot: asset, group, and whether its user data was the HUD.
struct Opened {
  std::string asset;
  std::string group;
  const void* userData = nullptr;
};
std::vector<Opened> g_opened;

void OnFormOpened(carvex::Object*, const carvex::EventArgs& e) {
  const auto& opened = static_cast<const carvex::FormOpenedEvent&>(e);
  const void* data = nullptr;
  if (auto* const* hud = std::any_cast<GameForm*>(&opened.UserData)) data = *hud;
  g_opened.push_back({opened.UIFormAssetName, opened.UIGroupName, data});
}

carvex::Form* FormOf(const char* name) { return GameEntry::UI()->GetUIForm(AssetUtil::GetUIFormAsset(name)); }

GameForm* Hud() {
  carvex::Form* form = FormOf("Game/GameForm");
  return form ? dynamic_cast<GameForm*>(form->Logic()) : nullptr;
}

/// Steps the first frames, until the launch scene's services are known to GameEntry.
void ServicesUp(BootRun& run) {
  for (int i = 0; i < 10 && !(GameEntry::Event() && GameEntry::RemoteConfig); ++i) run.Step();
  ASSERT_NE(GameEntry::Event(), nullptr);
  ASSERT_NE(GameEntry::RemoteConfig, nullptr);
}

/// Boots to the main procedure and steps until the loading page has gone and the HUD is open.
void PlayReady(BootRun& run) {
  ASSERT_TRUE(run.RunUntil("Main"));
  const std::string loadingPage = AssetUtil::GetUIFormAsset("Main/LoadingPage");
  for (int i = 0; i < 600 && (GameEntry::UI()->HasUIForm(loadingPage) || !Hud()); ++i) run.Step();
  ASSERT_FALSE(GameEntry::UI()->HasUIForm(loadingPage));
  ASSERT_NE(Hud(), nullptr);
  run.Step(5);
}

TEST(BootedGame, TheHudIsInTheMiddleGroupUnderItsPopupsAndJumpsOnAKeyAndOnATap) {
  g_opened.clear();
  BootRun run(BootRun::Setup{});
  ServicesUp(run);
  GameEntry::Event()->Subscribe(carvex::FormOpenedEvent::EventId, carvex::EventHandler(&OnFormOpened));
  PlayReady(run);
  GameForm* hud = Hud();

  EXPECT_EQ(FormOf("Game/GameForm")->Group()->Name(), "Middle");
  ASSERT_NE(FormOf("Game/CoinForm"), nullptr);
  EXPECT_EQ(FormOf("Game/CoinForm")->Group()->Name(), "Default");
  // The tip bubble waits in "Popup" with the HUD that opened it as its user data.
  const std::string bubble = AssetUtil::GetUIFormAsset("Popup/BubbleTipPopup");
  bool bubbleOpened = false;
  for (const Opened& o : g_opened) {
    if (o.asset != bubble) continue;
    bubbleOpened = true;
    EXPECT_EQ(o.group, "Popup");
    EXPECT_EQ(o.userData, hud);
  }
  EXPECT_TRUE(bubbleOpened);
  // The HUD started the background music.
  const std::optional<int> music = Kestrel::Audio::SoundExtension::MusicSerialId();
  ASSERT_TRUE(music);
  const carvex::SoundAgent* agent = GameEntry::Sound()->FindSound(*music);
  ASSERT_NE(agent, nullptr);
  EXPECT_EQ(agent->AssetPath(), "Assets/Project/Audio/Music/BGM.ogg");

  // Before the first tap of the level, Space jumps; then a tap on the jump area jumps again.
  EXPECT_TRUE(hud->ObjHide->ActiveSelf());
  carvex::Input& input = run.GetApp().GetWorld().GetInput();
  input.Enqueue({.type = carvex::InputEventType::KeyDown, .key = "Space"});
  input.Enqueue({.type = carvex::InputEventType::KeyUp, .key = "Space"});
  run.Step(5);
  EXPECT_EQ(run.TraceOf("jump").size(), 1u);
  EXPECT_FALSE(hud->ObjHide->ActiveSelf());
  const carvex::Vec2 screen = input.ScreenSize();
  input.EnqueueTap(carvex::Vec2(screen.x * 0.5f, screen.y * 0.35f));
  run.Step(5);
  EXPECT_EQ(run.TraceOf("jump").size(), 2u);
}

TEST(BootedGame, ARestartOfTheProgramShowsTheEquippedSkinOnTheKnifeAndTheHud) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("carvex_boot_skin_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  {
    BootRun first(BootRun::Setup{}.DataDir(dir));
    PlayReady(first);
    PlayerSkinDate& skins = PlayerSkinDate::Instance();
    for (auto& skin : skins.GetSkinData())
      if (skin.ID() == 3) skin.SetLock(false);
    skins.SkinData().SkinEquippedID = 3;
    skins.SaveSkinData();
  }
  {
    BootRun second(BootRun::Setup{}.DataDir(dir));
    PlayReady(second);
    ASSERT_EQ(PlayerSkinDate::Instance().SkinData().SkinEquippedID, 3);
    carvex::SceneObject* models = GameMgr::Instance()->_PlayerControl->KinfesParent.Get();
    ASSERT_NE(models, nullptr);
    for (size_t k = 0; k < models->ChildCount(); ++k) EXPECT_EQ(models->Child(k)->ActiveSelf(), k == 2) << k;
    EXPECT_EQ(Hud()->EquippedSkinIcon->sprite.Path(), "Assets/Project/Textures/SkinTextures/Dagger.png");
  }
  std::filesystem::remove_all(dir);
}

/// A configuration back-end that counts the fetches asked of it.
class CountingConfig : public Kestrel::Config::EditorRemoteConfigManager {
 public:
  explicit CountingConfig(int* fetches) : fetches_(fetches) {}
  void fetchConfig() override { ++*fetches_; }

 private:
  int* fetches_;
};

TEST(BootedGame, ThePreloadFetchesTheRemoteConfigurationOnceAndTheSceneLoadFillsTheLoadingPage) {
  BootRun run(BootRun::Setup{});
  int fetches = 0;
  ServicesUp(run);
  ASSERT_NE(run.Current(), "Preload");
  GameEntry::RemoteConfig->SetRemoteConfigManager(std::make_unique<CountingConfig>(&fetches));
  ASSERT_TRUE(run.RunUntil("Preload"));
  run.Step();
  EXPECT_EQ(fetches, 1);

  // While the main scene loads, the loading page's bar and text follow the scene's progress.
  ASSERT_TRUE(run.RunUntil("ChangeScene"));
  float shownValue = 0.0f;
  std::string shownText;
  for (int i = 0; i < 300 && run.Current() == "ChangeScene"; ++i) {
    run.Step();
    carvex::Form* form = FormOf("Main/LoadingPage");
    auto* page = form ? dynamic_cast<Kestrel::UI::Common::LoadingPage*>(form->Logic()) : nullptr;
    if (!page || page->GetObject().IsDestroying()) continue;
    if (page->progress->Value() > shownValue) {
      shownValue = page->progress->Value();
      shownText = page->progressText->text;
    }
  }
  EXPECT_EQ(run.Current(), "Main");
  EXPECT_GT(shownValue, 0.0f);
  EXPECT_EQ(shownText, Kestrel::UI::Common::LoadingPage::FormatPercent(shownValue, 2));
  EXPECT_EQ(fetches, 1);
}

}  // namespace
}  // namespace boot_test
