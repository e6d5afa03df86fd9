// The level map builder in a headless world with the framework around it (event pool, settings
// store, data tables, forms): the saved level laid out from its row on the first frame, random
// levels past the last row that stay the same on restart and change on the next level, rows
// that break the constraints, the level raised and saved before its layout is chosen, the knife,
// camera and finish flag reset before the start event is handled, and one evaluation popup per
// request. The builder and its templates come from a scene and templates as the game ships them.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/paths.h"
#include "engine/core/random.h"
#include "engine/core/trace.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"
#include "engine/serial/component_types.h"
#include "engine/serial/read_context.h"
#include "engine/serial/template_cache.h"
#include "engine/ui/ui_types.h"
#include "framework/datatable/data_table.h"
#include "framework/datatable/data_table_manager.h"
#include "framework/event/event_handler.h"
#include "framework/event/event_pool.h"
#include "framework/registry/component_registry.h"
#include "framework/resource/resource_manager.h"
#include "framework/setting/setting_manager.h"
#include "framework/ui/form_manager.h"
#include "framework/ui/form_types.h"
#include "game/frame/asset_util.h"
#include "game/frame/game_entry.h"
#include "game/gameplay/camera_follower.h"
#include "game/gameplay/game_mgr.h"
#include "game/gameplay/gameplay_types.h"
#include "game/gameplay/level_types.h"
#include "game/gameplay/map_mgr.h"
#include "game/gameplay/player_control.h"
#include "game/level/data_row_classes.h"
#include "game/progress/game_events.h"
#include "game/progress/player_service.h"
#include "game/ui/game_ui_types.h"
#include "game/ui/ugui_form.h"
#include "support/log_capture.h"

namespace {

using carvex::SceneObject;
using carvex::Vec3;

constexpr double kFrame = 0.02;
// These paths are keys into `cache_`: `SetUp` loads each table template as text under its path, so
// no table file is read from disk. An index in a layout row picks from this list, so index 2 means
// `Table2`.
constexpr const char* kTables[] = {"Assets/Test/Tables/Table0.prefab", "Assets/Test/Tables/Table1.prefab",
                                   "Assets/Test/Tables/Table2.prefab"};
constexpr const char* kFinish = "Assets/Test/Tables/Finish.prefab";

/// What a table saw of the saved progress when it was placed.
struct Placement {
  std::string table;
  int level;
  std::string stored;
};
// Kept at file scope because the probes are created from templates and hold no pointer to the
// fixture. `SetUp` clears it, and a test clears it again to drop the tables placed by `Boot`.
std::vector<Placement> g_placements;

/// Sits on every test table: records the saved level when the table is created.
class TableProbe : public carvex::Component {
 protected:
  // Runs while the table is being created, so it catches the progress at that moment. The level in
  // memory and the stored text are recorded separately: a level raised but not yet saved would
  // show as a mismatch between them.
  void OnCreated() override {
    carvex::SettingManager* setting = Kestrel::GameEntry::Setting();
    g_placements.push_back({Name(), PlayerService::Instance().UserData().CurrentLevel(),
                            setting ? setting->GetString(PlayerService::kUserDataKey) : ""});
  }
};

/// The evaluation popup's stand-in form.
class TestEvaluateForm : public Kestrel::UI::UGuiForm {};

/// Where a live table stands.
struct Placed {
  std::string name;
  Vec3 position;
  // Compares floats exactly. That works here because the expected depths are small whole numbers
  // that a float holds without rounding.
  friend bool operator==(const Placed&, const Placed&) = default;
  // Lets GoogleTest print a failed layout as names and positions instead of raw bytes.
  friend std::ostream& operator<<(std::ostream& os, const Placed& p) {
    return os << p.name << "@(" << p.position.x << ", " << p.position.y << ", " << p.position.z << ")";
  }
};

// A test calls `Boot` once after `SetUp`. One test also calls `TearDown` and `SetUp` itself to get
// a fresh game per row, so both have to work repeatedly on the same fixture object.
class MapMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    carvex::ComponentTypes& types = carvex::ComponentTypes::Default();
    RegisterGameplayTypes(types);
    RegisterTargetAndLevelTypes(types);
    carvex::RegisterUITypes(types);
    carvex::RegisterFormTypes(types);
    Kestrel::UI::RegisterGameUITypes(types);
    types.Register<TableProbe>("TableProbe");
    types.Register<TestEvaluateForm>("TestEvaluateForm");
    // The fixture object can go through `SetUp` more than once, so what the previous game recorded
    // is dropped here rather than left to construction.
    g_placements.clear();
    starts.clear();
    levelUps.clear();
    PlayerService::Instance().ResetRunState();
    // A fixed seed makes the random levels come out the same in every run.
    carvex::Random::Global().Seed(20240611);

    // The directory already exists on the first call, but `TearDown` removes it, so a repeated
    // `SetUp` has to create it again.
    std::filesystem::create_directories(temp_);
    carvex::Paths::SetDataDir(temp_.string());
    carvex::Paths::SetAssetRoot(temp_.string());
    // Written as a real file below the asset root, unlike the tables and the scene, which go into
    // `cache_` as text. The asset root therefore has to be set first.
    Write(Kestrel::Utils::AssetUtil::GetUIFormAsset("Game/EvaluateForm"),
          R"({"components": [{"type": "Canvas"}, {"type": "TestEvaluateForm"}]})");
    for (int i = 0; i < 3; ++i)
      ASSERT_TRUE(cache_.LoadText(kTables[i], "{\"name\": \"Table" + std::to_string(i) +
                                                 "\", \"components\": [{\"type\": \"TableProbe\"}]}"));
    ASSERT_TRUE(cache_.LoadText(kFinish, R"({"name": "Finish", "components": [{"type": "TableProbe"}]})"));

    world_ = std::make_unique<carvex::World>();
    carvex::ComponentRegistry::Of(*world_);
    world_->AddSystem<carvex::PhysicsWorld>();
    SceneObject& framework = world_->CreateObject("Framework");
    events = &framework.AddComponent<carvex::EventPool>();
    setting = &framework.AddComponent<carvex::SettingManager>();
    tables = &framework.AddComponent<carvex::DataTableManager>();
    tables->SetRowRegistry(&Kestrel::DataRowClasses());
    framework.AddComponent<carvex::ResourceManager>();
    ui = &world_->CreateObject("UI").AddComponent<carvex::FormManager>(carvex::FormManager::DefaultGroups(),
                                                                        "UGuiGroupHelper");
    world_->CreateObject("GameEntry").AddComponent<Kestrel::GameEntry>();
    Step();  // GameEntry takes the managers on its first frame

    // Subscribed before `Boot`, so the start event of the very first layout is recorded too.
    events->Subscribe(KS::StartCarvexGameEventArgs::EventId, carvex::EventHandler(this, &MapMgrTest::OnStart));
    events->Subscribe(KS::MapLevelUpEventArgs::EventId, carvex::EventHandler(this, &MapMgrTest::OnLevelUp));
  }

  void TearDown() override {
    // `GameEntry` took its managers from objects in this world, so it lets go of them before the
    // world is destroyed.
    Kestrel::GameEntry::Clear();
    world_.reset();
    carvex::Paths::SetAssetRoot(previousRoot_);
    std::error_code ec;
    // The `error_code` overload reports a failed removal instead of throwing, so leftover files
    // cannot fail a test.
    std::filesystem::remove_all(temp_, ec);
  }

  /// Loads the layout rows, the saved level and the main scene's level objects; the builder
  /// lays out on the next frame. `tableList` is the scene's TableEachList.
  void Boot(std::string_view rows, int savedLevel, std::vector<std::string> tableList = {kTables[0], kTables[1], kTables[2]}) {
    auto* table = tables->CreateDataTable<Kestrel::DRLevelMapInfo>();
    // The ASSERT macros return from the function they stand in, which is why `Boot` and
    // `ReadFields` return void.
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(table->ParseText(rows));
    // The saved level goes in as stored text and `InitData` then reads it, the way a saved game
    // comes back. Storing it after `InitData` would leave the service without this level.
    setting->SetString(PlayerService::kUserDataKey,
                       "{\"CurrentLevel\":" + std::to_string(savedLevel) + ",\"CoinNum\":0}");
    PlayerService::Instance().InitData();

    carvex::Json list = tableList;
    // `OldHalf` stands for a sliced piece left from an earlier run; the first test checks that the
    // builder removes it. The components refer to other objects by name, so renaming an object
    // here means changing the references and the `Find` calls below as well.
    const carvex::Json scene = {
        {"scene", "Main"},
        {"objects",
         {{{"name", "GameMgr"},
           {"components", {{{"type", "GameMgr"}, {"GameObjTransferStation", "GameObjTransferStation"}, {"_MapMgr", "MapMgr"}}}}},
          {{"name", "GameObjTransferStation"}, {"children", {{{"name", "OldHalf"}}}}},
          {{"name", "Tables"}},
          {{"name", "MapMgr"},
           {"components",
            {{{"type", "MapMgr"}, {"TablesParent", "Tables"}, {"TableEachList", list}, {"FinishTable", kFinish}}}}}}}};
    ASSERT_TRUE(cache_.LoadText("Assets/Test/Main.scene", scene.dump()));
    auto loaded = cache_.LoadScene("Assets/Test/Main.scene", *world_, true);
    ASSERT_TRUE(loaded.Ok()) << loaded.Error().ToString();

    mgr = GameMgr::Instance();
    ASSERT_NE(mgr, nullptr);
    map = mgr->_MapMgr.Get();
    tablesParent = world_->Find("Tables");
    station = world_->Find("GameObjTransferStation");

    // The knife and the camera rig, as the scene places them (away from their reset poses).
    knife = &world_->CreateObject("Knife");
    knife->GetTransform().SetPosition(Vec3(0.0f, 2.0f, 30.0f));
    // Without gravity the knife stays where it is put during `Step`, so tests can compare its
    // position exactly.
    knife->AddComponent<carvex::PhysicsBody>().useGravity = false;
    auto& control = knife->AddComponent<PlayerControl>();
    ReadFields(control, {{"rb", "Knife"}}, {knife});
    // The knife and camera are not in the scene text, so the manager's references to them are set
    // by hand, before the frame that lays out the level.
    mgr->_PlayerControl.Reset(&control);
    camera = &world_->CreateObject("Camera");
    camera->GetTransform().SetPosition(Vec3(18.5f, 10.5f, -26.58f));
    auto& follower = camera->AddComponent<CameraFollower>();
    follower.target.Reset(knife);
    mgr->_CameraFollower.Reset(&follower);
    // This single frame both builds the layout and delivers its start event, so a test finds one
    // entry in `starts` as soon as `Boot` returns.
    Step();
  }

  static void ReadFields(carvex::Component& c, const carvex::Json& values, std::vector<SceneObject*> roots) {
    carvex::ReadContext ctx(carvex::ComponentTypes::Default(), nullptr);
    ctx.SetRoots(std::move(roots));
    ASSERT_TRUE(carvex::ComponentTypes::Default().TypeOf(c)->Read(c, values, ctx)) << ctx.Error().ToString();
  }

  /// The tables standing now (not the ones waiting for removal), in placement order.
  std::vector<Placed> Layout() const {
    std::vector<Placed> out;
    for (size_t i = 0; i < tablesParent->ChildCount(); ++i) {
      const SceneObject* t = tablesParent->Child(i);
      // After a restart or a next level the old tables remain children until the end of the frame.
      // Skipping them lets a test check the new layout without stepping first.
      if (!t->IsDestroying()) out.push_back({t->Name(), t->GetTransform().Position()});
    }
    return out;
  }
  // Builds the expected layout from names and depths: a table stands at x 0 and y -3, with its
  // depth as z.
  static std::vector<Placed> At(std::vector<std::pair<std::string, float>> tablesAtDepths) {
    std::vector<Placed> out;
    for (auto& [name, z] : tablesAtDepths) out.push_back({name, Vec3(0.0f, -3.0f, z)});
    return out;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const Placed& p : Layout()) out.push_back(p.name);
    return out;
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world_->Step(kFrame);
  }
  void Write(const std::string& assetPath, const std::string& content) {
    const std::filesystem::path file = temp_ / assetPath;
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete when
    // `Write` returns.
    std::ofstream(file, std::ios::binary) << content;
  }

  void OnStart(carvex::Object* sender, const carvex::EventArgs&) {
    // Copies the state during delivery, because later frames may change it before the test looks.
    starts.push_back({sender == map, mgr->_GameState, PlayerService::Instance().IsFinishKnifeTargetAddNum(),
                      knife ? knife->GetTransform().Position() : Vec3(0.0f),
                      camera ? camera->GetTransform().Position() : Vec3(0.0f)});
  }
  void OnLevelUp(carvex::Object* sender, const carvex::EventArgs&) {
    // A raise sent by anything but the builder is recorded as -1, which makes the comparison with
    // the expected levels fail.
    levelUps.push_back(sender == map ? PlayerService::Instance().UserData().CurrentLevel() : -1);
  }

  /// What the start-game handler saw.
  struct Start {
    bool fromMap;
    GameState state;
    bool finishFlag;
    Vec3 knifeAt, cameraAt;
  };
  std::vector<Start> starts;
  std::vector<int> levelUps;

  // None of these pointers own anything: the objects belong to `world_` and die with it in
  // `TearDown`. The first four are set in `SetUp`, the rest in `Boot`.
  carvex::EventPool* events = nullptr;
  carvex::SettingManager* setting = nullptr;
  carvex::DataTableManager* tables = nullptr;
  carvex::FormManager* ui = nullptr;
  GameMgr* mgr = nullptr;
  MapMgr* map = nullptr;
  SceneObject* tablesParent = nullptr;
  SceneObject* station = nullptr;
  SceneObject* knife = nullptr;
  SceneObject* camera = nullptr;

 private:
  std::filesystem::path temp_ = [] {
    // `mkdtemp` overwrites the XXXXXX in place, so this must be a writable array and not a pointer
    // to a literal.
    char pattern[] = "/tmp/carvex-map-XXXXXX";
    return std::filesystem::path(mkdtemp(pattern));
  }();
  // Read when the fixture is constructed, before `SetUp` changes the asset root, so `TearDown` can
  // put the old one back.
  std::string previousRoot_ = carvex::Paths::AssetRoot();
  carvex::TemplateCache cache_;
  std::unique_ptr<carvex::World> world_;
};

// Tab-separated columns: level, name, table indexes, depths. There is one depth more than there
// are tables, and the last belongs to the finish table. Row 1 puts `Table2` at 15, `Table0` at 40
// and the finish table at 70.
constexpr std::string_view kRows = "1\tFirst\t2,0\t15,40,70\n2\tSecond\t1,1,0\t10,25,45,60\n";

TEST_F(MapMgrTest, TheFirstFrameLaysOutTheSavedLevelFromItsRow) {
  std::vector<std::string> trace;
  // The writer captures the local `trace` by reference, so it must be removed on every way out,
  // including a failed ASSERT. Declared after `trace`, the guard is destroyed before it.
  struct TraceGuard {
    ~TraceGuard() { carvex::Trace::SetWriter({}); }
  } guard;
  carvex::Trace::SetWriter([&](const std::string& line) { trace.push_back(line); });
  Boot(kRows, 1);

  EXPECT_EQ(Layout(), At({{"Table2", 15}, {"Table0", 40}, {"Finish", 70}}));
  EXPECT_EQ(map->productTableList.size(), 3u);
  EXPECT_EQ(mgr->_GameState, GameState::Start);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_TRUE(starts[0].fromMap);
  EXPECT_EQ(PlayerService::Instance().UserData().CurrentLevel(), 1);  // not raised
  EXPECT_TRUE(levelUps.empty());
  EXPECT_EQ(knife->GetTransform().Position(), Vec3(0.0f, 2.0f, 30.0f));  // no reset at scene start
  EXPECT_EQ(station->ChildCount(), 0u);  // the halves of an earlier run are cleared

  const std::string* built = nullptr;
  for (const std::string& line : trace)
    if (line.find("\"level_built\"") != std::string::npos) built = &line;
  ASSERT_NE(built, nullptr);
  const carvex::Json line = carvex::Json::parse(*built);
  EXPECT_EQ(line["level"], 1);
  EXPECT_EQ(line["templates"], carvex::Json({kTables[2], kTables[0], kFinish}));
  EXPECT_EQ(line["depths"], carvex::Json({15, 40, 70}));
}

TEST_F(MapMgrTest, LevelsPastTheLastRowAreRandomTheSameOnRestartAndNewOnTheNextLevel) {
  // Level 7 has no row, so the builder draws four tables at depths 20, 40, 60 and 80 and puts the
  // finish table at 100.
  Boot(kRows, 7);
  const std::vector<std::string> first = Names();
  ASSERT_EQ(first.size(), 5u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NE(first[i], "Finish");
    EXPECT_EQ(Layout()[i].position, Vec3(0.0f, -3.0f, 20.0f * (i + 1)));
  }
  EXPECT_EQ(Layout()[4], (Placed{"Finish", Vec3(0.0f, -3.0f, 100.0f)}));
  EXPECT_FLOAT_EQ(map->productPosZ, 100.0f);

  map->RestartCurrentLevel();
  // Checked before `Step`: the same tables already stand again while the old ones are still
  // waiting for removal.
  EXPECT_EQ(Names(), first);
  EXPECT_EQ(Layout()[3].position.z, 80.0f);
  Step();
  EXPECT_EQ(tablesParent->ChildCount(), 5u);  // the old row went at the end of the frame
  EXPECT_EQ(PlayerService::Instance().UserData().CurrentLevel(), 7);

  // Every next level draws again; with three templates, five draws in a row that all repeated
  // the one before would be a broken draw.
  std::vector<std::string> previous = first;
  int changed = 0;
  for (int level = 8; level <= 12; ++level) {
    map->StartNextLevel();
    EXPECT_EQ(PlayerService::Instance().UserData().CurrentLevel(), level);
    ASSERT_EQ(Layout().size(), 5u);
    EXPECT_EQ(Layout()[4].position.z, 100.0f);
    // Four places and three templates allow at most 81 different rows, so a draw may repeat by
    // chance. The check below accepts up to two repeats in five draws.
    changed += Names() != previous;
    previous = Names();
    Step();
  }
  EXPECT_GE(changed, 3);
  EXPECT_EQ(levelUps, (std::vector<int>{8, 9, 10, 11, 12}));
}

TEST_F(MapMgrTest, RowsThatBreakTheConstraintsLayOutWhatIsValid) {
  struct Case {
    const char* name;
    const char* row;
    std::vector<std::string> tableList;
    std::vector<Placed> expected;
    const char* logged;  // nullptr: nothing to report
  };
  const std::vector<std::string> three = {kTables[0], kTables[1], kTables[2]};
  // In the second case the bad index 5 uses up its depth: `Table0` stays at 20 and does not move
  // up to 10. In the third, four depths are needed and two are given: the last, 20, goes to the
  // finish table, 10 goes to `Table0`, and tables 1 and 2 drop out. With no depths, or with
  // neither row nor templates, the finish table stands at 20.
  const Case cases[] = {
      {"only the finish table for an empty row", "3\tEmpty\t\t55", three, At({{"Finish", 55}}), nullptr},
      {"an index outside the list", "3\tBad\t5,0\t10,20,30", three, At({{"Table0", 20}, {"Finish", 30}}),
       "level 3 names table 5 at place 0, outside TableEachList (3 templates)"},
      {"too few depths", "3\tShort\t0,1,2\t10,20", three, At({{"Table0", 10}, {"Finish", 20}}),
       "level 3 has 2 depths for 3 tables and the finish table; the last 2 tables are left out"},
      {"no depths at all", "3\tNone\t0\t", three, At({{"Finish", 20}}), "level 3 has 0 depths for 1 tables"},
      {"no row and no templates", "1\tFirst\t0\t10,20", {}, At({{"Finish", 20}}),
       "level 3 has no layout row and TableEachList is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();  // a fresh game for each row
    SetUp();
    // Created after `SetUp`, so it captures what `Boot` logs and not the start of the framework.
    carvex::testing::LogCapture log;
    Boot(c.row, 3, c.tableList);
    EXPECT_EQ(Layout(), c.expected);
    if (c.logged) {
      EXPECT_EQ(log.Count(c.logged), 1) << c.logged;
    }
    // Even a broken row has to end in a started level with exactly one start event.
    EXPECT_EQ(mgr->_GameState, GameState::Start);
    EXPECT_EQ(starts.size(), 1u);
  }
}

TEST_F(MapMgrTest, TheNextLevelIsRaisedAndSavedBeforeItsLayoutIsChosen) {
  Boot(kRows, 1);
  // Drops the tables of level 1, so the four entries checked below all come from the next level.
  g_placements.clear();
  map->StartNextLevel();
  // Level 2's row, and every table of it saw the raised level already stored.
  EXPECT_EQ(Layout(), At({{"Table1", 10}, {"Table1", 25}, {"Table0", 45}, {"Finish", 60}}));
  ASSERT_EQ(g_placements.size(), 4u);
  for (const Placement& p : g_placements) {
    EXPECT_EQ(p.level, 2) << p.table;
    EXPECT_EQ(p.stored, R"({"CurrentLevel":2,"CoinNum":0})") << p.table;
  }
  Step();
  EXPECT_EQ(levelUps, std::vector<int>{2});

  map->StartNextLevel();  // one more per call: level 3 has no row
  EXPECT_EQ(setting->GetString(PlayerService::kUserDataKey), R"({"CurrentLevel":3,"CoinNum":0})");
  EXPECT_EQ(Layout().size(), 5u);
}

TEST_F(MapMgrTest, TheStartEventFindsTheLevelStartedAndEverythingReset) {
  Boot(kRows, 1);
  // Both rounds run in the same game, so the restart happens on level 2, which the first round
  // reached.
  for (bool next : {true, false}) {
    SCOPED_TRACE(next ? "next level after a win" : "restart after a loss");
    starts.clear();
    mgr->SetGameState(next ? GameState::Win : GameState::Lose);
    // Set to the opposite of what the handler must find, as are the state above and the knife
    // position below; otherwise a missing reset would go unnoticed.
    PlayerService::Instance().SetIsFinishKnifeTargetAddNum(true);
    knife->GetTransform().SetPosition(Vec3(0.0f, 1.0f, 69.0f));
    if (next) {
      map->StartNextLevel();
    } else {
      map->RestartCurrentLevel();
    }
    EXPECT_TRUE(starts.empty());  // queued: delivered at the next update
    Step();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_TRUE(starts[0].fromMap);
    EXPECT_EQ(starts[0].state, GameState::Start);
    EXPECT_FALSE(starts[0].finishFlag);
    // The reset pose, not the place (0, 2, 30) where `Boot` put the knife.
    EXPECT_EQ(starts[0].knifeAt, Vec3(0.0f, -3.77f, 0.0f));
    EXPECT_EQ(starts[0].cameraAt, Vec3(18.5f, 10.5f, -26.58f));
  }
}

TEST_F(MapMgrTest, EveryEvaluationRequestOpensAnotherPopup) {
  Boot(kRows, 1);
  map->ShowEvalution();
  map->ShowEvalution();
  Step(3);
  const std::string path = Kestrel::Utils::AssetUtil::GetUIFormAsset("Game/EvaluateForm");
  std::vector<carvex::Form*> open;
  ui->GetUIForms(path, open);
  // Two requests for the same form must give two open forms; the second may not reuse or replace
  // the first.
  EXPECT_EQ(open.size(), 2u);
  carvex::FormGroup* popup = ui->GetUIGroup("Popup");
  ASSERT_NE(popup, nullptr);
  for (carvex::Form* form : open) EXPECT_EQ(form->Group(), popup);
  map->CheckGradeForm();  // does nothing
  // Still the two tables and the finish table of level 1: neither the popups nor the call above
  // touch the layout.
  EXPECT_EQ(Layout().size(), 3u);
}

}  // namespace
