// The boot: the real launch scene loaded through App, headless, for a few frames.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <typeindex>

#include "engine/audio/audio_system.h"
#include "engine/audio/null_audio_device.h"
#include "engine/core/paths.h"
#include "engine/core/trace.h"
#include "engine/host/desktop_host.h"
#include "engine/render/camera.h"
#include "engine/scene/world.h"
#include "framework/base/base_component.h"
#include "framework/misc/web_request_service.h"
#include "framework/procedure/procedure_manager.h"
#include "framework/registry/component_registry.h"
#include "framework/setting/json_helper.h"
#include "framework/sound/sound_manager.h"
#include "framework/ui/form_manager.h"
#include "game/app/app.h"
#include "game/frame/build_info.h"
#include "game/frame/builtin_data_component.h"
#include "game/frame/game_entry.h"
#include "game/progress/player_service.h"
#include "game/progress/player_skin_date.h"
#include "game/services/game_sp_component.h"
#include "game/services/main_thread_dispatcher.h"
#include "game/services/remote_config_component.h"
#include "support/log_capture.h"

namespace {

using Kestrel::GameEntry;

/// The GameEntry members that are empty now, in declaration order.
std::vector<std::string> MissingGameEntryMembers() {
  // The pointers are held as const void* so that members of unrelated types fit one table and can
  // be tested for null in one loop. The table has 22 rows, the number the tests expect when the
  // entry is empty; a new GameEntry member needs a row here and a change to those counts.
  const std::pair<const char*, const void*> members[] = {
      {"Base", GameEntry::Base()},
      {"Config", GameEntry::Config()},
      {"DataNode", GameEntry::DataNode()},
      {"DataTable", GameEntry::DataTable()},
      {"Debugger", GameEntry::Debugger()},
      {"Download", GameEntry::Download()},
      {"Entity", GameEntry::Entity()},
      {"Event", GameEntry::Event()},
      {"Fsm", GameEntry::Fsm()},
      {"Network", GameEntry::Network()},
      {"ObjectPool", GameEntry::ObjectPool()},
      {"Procedure", GameEntry::Procedure()},
      {"Resource", GameEntry::Resource()},
      {"Scene", GameEntry::Scene()},
      {"Setting", GameEntry::Setting()},
      {"Sound", GameEntry::Sound()},
      {"UI", GameEntry::UI()},
      {"WebRequest", GameEntry::WebRequest()},
      {"UICamera", GameEntry::UICamera()},
      {"BuiltinData", GameEntry::BuiltinData()},
      {"Ad", GameEntry::Ad()},
      {"RemoteConfig", GameEntry::RemoteConfig},
  };
  std::vector<std::string> missing;
  for (const auto& [name, value] : members)
    if (!value) missing.emplace_back(name);
  return missing;
}


/// A transport that answers nothing (the boot only has to hand it over).
class SilentTransport : public carvex::WebTransport {
 public:
  void Begin(int, std::string_view, std::span<const uint8_t>) override {}
  bool Poll(int, carvex::WebResponse&) override { return false; }
  void Abort(int) override {}
};

// Gives each test a data directory named after the test, so that saved state from one cannot reach
// another.
class AppBoot : public ::testing::Test {
 protected:
  void SetUp() override {
    dataDir = std::filesystem::temp_directory_path() /
              ("carvex_app_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Removes what an interrupted earlier run may have left behind. The boot must look like a
    // first start, or the check for 5 stamina would read an older saved value.
    std::filesystem::remove_all(dataDir);
  }
  void TearDown() override { std::filesystem::remove_all(dataDir); }

  carvex::AppOptions Options() {
    carvex::AppOptions options;
    options.dataDir = dataDir.string();
    return options;
  }

  std::filesystem::path dataDir;
};

TEST_F(AppBoot, TheLaunchSceneFillsEveryEntryMemberBeforeTheEntranceProcedure) {
  carvex::AppOptions options = Options();
  auto transport = std::make_unique<SilentTransport>();
  // The address is taken before the move, because the options own the transport afterwards. It
  // serves for a comparison of identity at the end of the test.
  const SilentTransport* transportSeen = transport.get();
  options.webTransport = std::move(transport);
  carvex::App app(std::move(options));
  ASSERT_TRUE(app.Boot());
  ASSERT_NE(app.LaunchScene(), nullptr);
  EXPECT_EQ(&app.GetWorld().ActiveScene(), app.LaunchScene());
  EXPECT_NE(app.OwnDesktopHost(), nullptr);
  // Boot loads the scene but fills no entry member; that happens during the frames. Hence all 22
  // rows of the table are still reported here.
  EXPECT_EQ(MissingGameEntryMembers().size(), 22u);  // before frame 1
  // The members as the launch procedure is entered (its trace line comes right before).
  std::vector<std::string> missingOnEnter = {"not entered"};
  // The snapshot is taken when a trace line names ProcedureLaunch. Until then the list holds the
  // text "not entered", so the later comparison with an empty list also fails when the procedure
  // was never reached.
  carvex::Trace::SetWriter([&](const std::string& line) {
    if (line.find("ProcedureLaunch") != std::string::npos) missingOnEnter = MissingGameEntryMembers();
  });

  // Opened after Boot, so the level check further down covers the lines logged during the three
  // frames and not those of Boot itself.
  carvex::testing::LogCapture logs;
  EXPECT_EQ(app.Run(3), 3);
  EXPECT_EQ(MissingGameEntryMembers(), std::vector<std::string>{});
  // The writer is static and holds references to this test's locals, so it has to be removed
  // before they go out of scope.
  carvex::Trace::SetWriter({});
  EXPECT_EQ(missingOnEnter, std::vector<std::string>{});
  auto* procedure = GameEntry::Procedure();
  ASSERT_NE(procedure, nullptr);
  EXPECT_EQ(procedure->Machine().Count(), 10u);
  for (const auto& line : logs.Lines())  // a clean boot logs no warning or error
    EXPECT_EQ(line.level, carvex::LogLevel::Info) << line.text;

  // The scene data reached the components.
  const carvex::Camera* camera = GameEntry::UICamera();
  EXPECT_TRUE(camera->orthographic);
  EXPECT_TRUE(camera->clearDepthOnly);
  EXPECT_EQ(camera->depth, 10);
  carvex::SoundManager* sound = GameEntry::Sound();
  ASSERT_EQ(sound->SoundGroupCount(), 3);
  EXPECT_TRUE(sound->GetSoundGroup("Music")->IsMusic());
  EXPECT_EQ(sound->GetSoundGroup("Music")->AgentCount(), 1);
  EXPECT_EQ(sound->GetSoundGroup("Sound")->AgentCount(), 8);
  EXPECT_EQ(sound->GetSoundGroup("UISound")->AgentCount(), 4);
  EXPECT_TRUE(GameEntry::UI()->HasUIGroup("Middle"));
  EXPECT_TRUE(GameEntry::UI()->HasUIGroup("Popup"));
  EXPECT_EQ(GameEntry::RemoteConfig->getIntByKey("adMaxGames"), 2);
  EXPECT_TRUE(Kestrel::Common::MainThreadDispatcher::Exists());
  auto* stamina = carvex::ComponentRegistry::Of(app.GetWorld()).Get<GameSPComponent>();
  ASSERT_NE(stamina, nullptr);
  EXPECT_EQ(stamina->GetObject().GetTransform().Parent()->Object().Name(), "Customs");
  EXPECT_EQ(stamina->Sp(), 5);  // a first start begins full
  // Compares addresses: the component must hold the very instance passed in through the options,
  // not a transport of its own.
  EXPECT_EQ(GameEntry::WebRequest()->Transport(), transportSeen);

  // The build information asset of the launch set-up.
  Kestrel::BuiltinDataComponent* builtin = GameEntry::BuiltinData();
  ASSERT_NE(builtin->BuildInfo(), nullptr);  // read by the launch procedure
  EXPECT_EQ(builtin->BuildInfo()->GameVersion, "0.1.0");
  EXPECT_EQ(builtin->BuildInfo()->InternalGameVersion, 1);
  EXPECT_EQ(builtin->BuildInfo()->CheckVersionUrl, "https://carvex.example/version/{0}.json");
  EXPECT_EQ(builtin->BuildInfo()->AndroidAppUrl, "https://play.google.com/store/apps/details?id=com.carvex.game");
  EXPECT_EQ(builtin->BuildInfo()->LinuxAppUrl, "https://carvex.example/download/linux");

  // The framework's JSON helper is the game's.
  auto helper = carvex::JsonHelper::Installed();
  ASSERT_NE(helper, nullptr);
  // The 24 characters end with the quote that opens the second key. This pins the compact form and
  // GameVersion as the first key without fixing the remaining fields. A failed conversion becomes
  // an empty string and shows up as a mismatch.
  EXPECT_EQ(helper->ToJson(*builtin->BuildInfo()).value_or("").substr(0, 24), "{\"GameVersion\":\"0.1.0\",\"");
  // It converts every saved record: the user record and the skin collection with its items.
  for (std::type_index record : {std::type_index(typeid(PlayerService::GMUserData)),
                                 std::type_index(typeid(PlayerSkinDate::GMSkinData)),
                                 std::type_index(typeid(PlayerSkinDate::SkinItemData))})
    EXPECT_TRUE(helper->Knows(record)) << record.name();
}

TEST_F(AppBoot, ShutdownEndsTheRunAndTheEntryIsEmptiedWithTheApp) {
  {
    // The inner blocks matter: GameEntry is static, so the first app has to be destroyed before
    // the second one boots, and both before the final count.
    carvex::App app(Options());
    ASSERT_TRUE(app.Boot());
    app.Step();
    ASSERT_NE(GameEntry::Base(), nullptr);
    GameEntry::Base()->Shutdown(carvex::ShutdownType::Quit);
    EXPECT_TRUE(app.QuitRequested());
    // Run returns the number of frames it made. With a quit already requested it makes none,
    // whatever number is asked for.
    EXPECT_EQ(app.Run(100), 0);
  }
  {
    // Esc quits the same way.
    carvex::App app(Options());
    ASSERT_TRUE(app.Boot());
    app.Step();
    // The key press is queued, and the next Step both reads it and raises the quit request.
    app.GetWorld().GetInput().Enqueue({carvex::InputEventType::KeyDown, 0, {0.0f, 0.0f}, "Escape"});
    app.Step();
    EXPECT_TRUE(app.QuitRequested());
  }
  // Destroying the app must empty the static entry, which would otherwise keep 22 pointers into a
  // world that no longer exists.
  EXPECT_EQ(MissingGameEntryMembers().size(), 22u);
}

TEST_F(AppBoot, AMissingLaunchSceneFailsTheBootWithALogLine) {
  carvex::AppOptions options = Options();
  options.launchScene = "Assets/Project/Scenes/Nowhere.scene";
  carvex::App app(std::move(options));
  // Opened before Boot here, because the line that names the missing scene is logged by Boot
  // itself.
  carvex::testing::LogCapture logs;
  EXPECT_FALSE(app.Boot());
  EXPECT_EQ(app.LaunchScene(), nullptr);
  EXPECT_TRUE(logs.Contains("Assets/Project/Scenes/Nowhere.scene"));
  app.Run(2);  // an empty world still steps
  // Without the launch scene no entry component exists to fill the members, so even after two
  // frames the procedure manager is null.
  EXPECT_EQ(GameEntry::Procedure(), nullptr);
}

}  // namespace
