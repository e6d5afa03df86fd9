// LoadDataTable against the real table manager: the name picks the row class and the table's own
// name, the rows arrive in a later frame with one success event, and names that lead nowhere load
// nothing and announce nothing.
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "engine/core/paths.h"
#include "engine/scene/world.h"
#include "framework/datatable/data_table_manager.h"
#include "framework/event/data_table_events.h"
#include "framework/event/event_pool.h"
#include "framework/registry/component_registry.h"
#include "framework/resource/resource_manager.h"
#include "game/level/data_row_classes.h"
#include "game/level/data_table_extension.h"
#include "game/level/dr_level_map_info.h"

namespace {

using namespace carvex;

// Turns each event into a string so that a test can compare the whole history at once, which
// checks the number of events as well as their content.
class EventLog : public Component {
 public:
  std::vector<std::string> loaded, failed;
  void OnLoaded(Object*, const EventArgs& e) {
    // The cast relies on this handler being subscribed to the loaded event's id alone. The
    // any_cast throws unless the user data is exactly a std::string, so the tests here pass
    // std::string, not a literal.
    loaded.push_back(static_cast<const DataTableLoadedEvent&>(e).DataTableAssetName +
                     "|" + std::any_cast<std::string>(e.UserData));
  }
  void OnFailed(Object*, const EventArgs&) { failed.push_back("failed"); }
};

struct TableWorld {
  World world;
  DataTableManager* tables = nullptr;
  EventLog* log = nullptr;
  TableWorld() {
    Paths::SetAssetRoot(CARVEX_SOURCE_DIR);
    ComponentRegistry::Of(world);
    auto& fw = world.CreateObject("Framework");
    auto& pool = fw.AddComponent<EventPool>();
    fw.AddComponent<ResourceManager>();
    tables = &fw.AddComponent<DataTableManager>();
    tables->SetRowRegistry(&Kestrel::DataRowClasses());
    log = &world.CreateObject("log").AddComponent<EventLog>();
    // Subscribed before any load is asked for, so no event can slip past the log.
    pool.Subscribe(DataTableLoadedEvent::EventId, EventHandler(log, &EventLog::OnLoaded));
    pool.Subscribe(DataTableLoadFailedEvent::EventId, EventHandler(log, &EventLog::OnFailed));
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(1.0 / 60);
  }
};

TEST(LoadDataTableThroughTheManager, SuffixNamesTheTable) {
  TableWorld t;
  // The suffix Hard names the table, while the asset is the plain LevelMapInfo file: the path is
  // passed separately and not built from the name.
  Kestrel::DataTableExtension::LoadDataTable(
      *t.tables, "LevelMapInfo_Hard", "Assets/Project/DataTables/LevelMapInfo.bytes",
      std::string("preload"));
  // Looked up before any frame runs: the table exists as soon as the call returns, still empty.
  auto* hard = t.tables->GetDataTable<Kestrel::DRLevelMapInfo>("Hard");
  ASSERT_NE(hard, nullptr);
  EXPECT_EQ(hard->FullName(), "Kestrel.DRLevelMapInfo.Hard");
  EXPECT_EQ(hard->Count(), 0);  // rows come in a later frame
  t.Frames(3);
  // A lower bound, so adding rows to the shipped table does not break the test.
  EXPECT_GE(hard->Count(), 3);
  EXPECT_EQ(t.log->loaded,
            (std::vector<std::string>{"Assets/Project/DataTables/LevelMapInfo.bytes|preload"}));
  EXPECT_TRUE(t.log->failed.empty());
}

// A_B_C has one part too many and NoSuchTable matches no row class; both are turned away before a
// table is made.
TEST(LoadDataTableThroughTheManager, NamesThatLeadNowhereLoadNothing) {
  for (const char* name : {"A_B_C", "NoSuchTable"}) {
    TableWorld t;
    Kestrel::DataTableExtension::LoadDataTable(
        *t.tables, name, "Assets/Project/DataTables/LevelMapInfo.bytes", std::string("x"));
    // Frames run before the checks because a wrongly started load would show up only later.
    t.Frames(3);
    EXPECT_EQ(t.tables->Count(), 0) << name;
    EXPECT_TRUE(t.log->loaded.empty()) << name;
    EXPECT_TRUE(t.log->failed.empty()) << name;
  }
}

}  // namespace
