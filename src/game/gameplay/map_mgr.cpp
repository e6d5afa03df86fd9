/*
 * Builds a level in one pass: clears the old tables and cut halves, chooses templates and a depth
 * for each, instantiates them, then sets the state and fires the start event. A layout row decides
 * tables and depths; without one, templates are drawn at random and reused until the level is
 * raised. Restarting and advancing build through the MapMgr held by GameMgr and then reset knife
 * and camera. The template list and the depths run in parallel, so an entry added to one needs its
 * partner in the other.
 */
#include "game/gameplay/map_mgr.h"

#include <algorithm>
#include <cstddef>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/trace.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/serial/fields.h"
#include "framework/datatable/data_table.h"
#include "framework/datatable/data_table_manager.h"
#include "framework/event/event_pool.h"
#include "game/frame/game_entry.h"
#include "game/gameplay/camera_follower.h"
#include "game/gameplay/game_mgr.h"
#include "game/gameplay/player_control.h"
#include "game/progress/game_events.h"
#include "game/progress/player_service.h"
#include "game/ui/ui_extension.h"

namespace {

/// Marks every child of `parent` for removal at the end of the frame.
void DestroyChildren(carvex::SceneObject& parent) {
  // Destruction is deferred, so the child count holds still while the loop indexes it. Children
  // already marked by an earlier build in the same frame are passed over.
  carvex::World& world = parent.GetWorld();
  for (size_t i = 0; i < parent.ChildCount(); ++i) {
    carvex::SceneObject* child = parent.Child(i);
    if (!child->IsDestroying()) world.Destroy(child);
  }
}

}  // namespace

void MapMgr::DescribeFields(carvex::Fields<MapMgr>& f) {
  f.Field("TablesParent", &MapMgr::TablesParent);
  f.Field("TableEachList", &MapMgr::TableEachList);
  f.Field("FinishTable", &MapMgr::FinishTable);
  f.Field("productPosZ", &MapMgr::productPosZ);
  // A list set in the scene is used as it stands by a first build without a layout row, since
  // random tables are drawn only when the list is empty.
  f.Field("productTableList", &MapMgr::productTableList);
}

void MapMgr::OnFirstFrame() {
  _DRLevelMapInfo.clear();
  carvex::DataTableManager* tables = Kestrel::GameEntry::DataTable();
  auto* table = tables ? tables->GetDataTable<Kestrel::DRLevelMapInfo>() : nullptr;
  if (table) {
    // The rows are copied, so later lookups do not go back to the data table. This has to come
    // before ProductMap, which searches the copies.
    for (const Kestrel::DRLevelMapInfo* row : table->GetAllDataRows()) _DRLevelMapInfo.push_back(*row);
  } else {
    carvex::Log::Error(tables ? "MapMgr: the LevelMapInfo table is not loaded; every level is random"
                              : "MapMgr: no data table manager; every level is random");
  }
  ProductMap(false);
}

void MapMgr::GetLevelInfo(int level) {
  for (const Kestrel::DRLevelMapInfo& row : _DRLevelMapInfo) {
    if (row.Id() == level) {
      currentLevelDis = row.LevelDisArray();
      currentLevelTables = row.LevelTablesArray();
      return;
    }
  }
  // Without this, a level lacking a row would be built with the layout of the level before.
  currentLevelTables.reset();
  currentLevelDis.reset();
}

void MapMgr::ProductMap(bool isNext) {
  PlayerService& service = PlayerService::Instance();
  service.PrintBeginLevelPoint();
  productPosZ = 0.0f;

  // The old children must be marked before new tables are created under the same parent, or the
  // new ones would be destroyed with them.
  if (carvex::SceneObject* tables = TablesParent.Get()) {
    DestroyChildren(*tables);
  } else {
    carvex::Log::Error(carvex::Str("MapMgr: TablesParent is not set on '", Name(),
                                   "'; the tables are placed at the scene root"));
  }
  GameMgr* mgr = GameMgr::Instance();
  if (carvex::SceneObject* station = mgr ? mgr->GameObjTransferStation.Get() : nullptr) {
    DestroyChildren(*station);
  } else {
    carvex::Log::Error("MapMgr: no GameObjTransferStation on the GameMgr; no cut halves to clear");
  }

  if (isNext) {
    // The level is raised before the lookup so that the new level's row is the one found. Emptying
    // the list then forces a fresh random draw, while a restart keeps the list it has.
    AddLevel();
    GetLevelInfo(service.UserData().CurrentLevel());
    productTableList = {};
  } else {
    GetLevelInfo(service.UserData().CurrentLevel());
  }
  const int level = service.UserData().CurrentLevel();

  // The depth (world Z) of each entry of productTableList.
  std::vector<float> depths;
  if (currentLevelTables) {
    LayOutRow(level, depths);
  } else if (productTableList.empty()) {
    if (TableEachList.empty()) {
      carvex::Log::Error(carvex::Str("MapMgr: level ", level,
                                     " has no layout row and TableEachList is empty; only the "
                                     "finish table is placed"));
    } else {
      const int count = static_cast<int>(TableEachList.size());
      for (int i = 0; i < kRandomTableCount; ++i)
        productTableList.push_back(TableEachList[static_cast<size_t>(carvex::Random::Global().Range(0, count))]);
    }
    productTableList.push_back(FinishTable);
  }

  if (!currentLevelTables) {
    // Without a row, each table stands one spacing behind the one before.
    for (size_t i = 0; i < productTableList.size(); ++i) {
      // Adding before storing gives 20, 40, 60 and 80 for four random tables and 100 for the
      // finish table.
      productPosZ += kRandomSpacing;
      depths.push_back(productPosZ);
    }
  }

  carvex::SceneObject* parent = TablesParent.Get();
  for (size_t i = 0; i < productTableList.size(); ++i) {
    const carvex::ObjectTemplate* tmpl = productTableList[i].Get();
    // A skipped entry leaves a gap in the row; the tables after it still match their own depths by
    // index.
    if (!tmpl) {
      carvex::Log::Error(carvex::Str("MapMgr: level ", level, ": table ", i, " ('",
                                     productTableList[i].Path(), "') has no loaded template; skipped"));
      continue;
    }
    carvex::SceneObject* table = carvex::Instantiate(*tmpl, GetWorld(), parent);
    if (table) table->GetTransform().SetPosition(carvex::Vec3(kTableX, kTableY, depths[i]));
  }
  TraceBuild(level, depths);

  if (mgr) {
    mgr->SetGameState(GameState::Start);
  } else {
    carvex::Log::Error("MapMgr: the scene has no GameMgr; the game state is not set to Start");
  }
  if (carvex::EventPool* events = Kestrel::GameEntry::Event()) {
    events->Fire(this, KS::StartCarvexGameEventArgs::Create({}));
  } else {
    carvex::Log::Error("MapMgr: no event pool; the start of the level is not announced");
  }
}

// Needs currentLevelTables to hold a value, which ProductMap checks before calling.
void MapMgr::LayOutRow(int level, std::vector<float>& depths) {
  const std::vector<int32_t>& tables = *currentLevelTables;
  static const std::vector<float> kNoDepths;
  const std::vector<float>& dis = currentLevelDis ? *currentLevelDis : kNoDepths;
  productTableList = {};
  depths.clear();

  // The finish table needs the depth after the last table's; when depths run short, the last
  // one given is the finish table's and the tables without a depth of their own are left out.
  const size_t placeable = dis.empty() ? 0 : std::min(tables.size(), dis.size() - 1);
  // Three tables with the depths 20, 45 and 70 give a placeable of 2: tables at 20 and 45, the
  // finish table at 70, and one table left out.
  if (placeable < tables.size()) {
    carvex::Log::Error(carvex::Str("MapMgr: level ", level, " has ", dis.size(), " depths for ",
                                   tables.size(), " tables and the finish table; the last ",
                                   tables.size() - placeable, " tables are left out"));
  }
  for (size_t i = 0; i < placeable; ++i) {
    const int32_t index = tables[i];
    // A bad index takes its depth with it, so the remaining tables and the finish table keep their
    // own places.
    if (index < 0 || static_cast<size_t>(index) >= TableEachList.size()) {
      carvex::Log::Error(carvex::Str("MapMgr: level ", level, " names table ", index,
                                     " at place ", i, ", outside TableEachList (", TableEachList.size(),
                                     " templates); left out"));
      continue;
    }
    productTableList.push_back(TableEachList[static_cast<size_t>(index)]);
    depths.push_back(dis[i]);
  }
  productTableList.push_back(FinishTable);
  // Depths beyond this one are ignored. With no depths at all, productPosZ is still 0 from
  // ProductMap, so the finish table stands alone at 20.
  depths.push_back(dis.empty() ? productPosZ + kRandomSpacing : dis[placeable]);
}

void MapMgr::AddLevel() {
  PlayerService& service = PlayerService::Instance();
  // The new level is stored before the event is fired, and the event is fired whatever the sum
  // gives.
  service.SetCurrentLevel(PlayerService::SaturatingAdd(service.UserData().CurrentLevel(), 1, 1, PlayerService::kMaxLevel));
  if (carvex::EventPool* events = Kestrel::GameEntry::Event()) {
    events->Fire(this, KS::MapLevelUpEventArgs::Create({}));
  } else {
    carvex::Log::Error("MapMgr: no event pool; the new level is not announced");
  }
}

// Sends the build to one instance, so the kept template list and layout are the same ones
// whichever MapMgr a caller reached.
MapMgr& MapMgr::Held() {
  GameMgr* mgr = GameMgr::Instance();
  if (MapMgr* held = mgr ? mgr->_MapMgr.Get() : nullptr) return *held;
  carvex::Log::Error(carvex::Str("MapMgr: the GameMgr holds no MapMgr; '", Name(), "' builds instead"));
  return *this;
}

void MapMgr::RestartCurrentLevel() {
  // Finish coins belong to the attempt that collected them: a level lost on its finish stretch
  // and played again pays only what the new attempt collects.
  PlayerService::Instance().SetFinshTableGetCoinNum(0);
  Held().ProductMap(false);
  Reset();
}

void MapMgr::StartNextLevel() {
  Held().ProductMap(true);
  Reset();
}

void MapMgr::Reset() {
  GameMgr* mgr = GameMgr::Instance();
  // The knife goes first: ReSetCamera takes its offset from the target's current position, so the
  // other order would measure from where the knife had ended up.
  if (PlayerControl* knife = mgr ? mgr->_PlayerControl.Get() : nullptr) {
    knife->ResetPlayer();
  } else {
    carvex::Log::Error("MapMgr: the GameMgr holds no PlayerControl; the knife is not reset");
  }
  if (CameraFollower* camera = mgr ? mgr->_CameraFollower.Get() : nullptr) {
    camera->ReSetCamera();
  } else {
    carvex::Log::Error("MapMgr: the GameMgr holds no CameraFollower; the camera is not reset");
  }
  PlayerService::Instance().SetIsFinishKnifeTargetAddNum(false);
}

void MapMgr::ShowEvalution() {
  Kestrel::UI::UIExtension::OpenUI(Kestrel::GameEntry::UI(), "Game/EvaluateForm", "Popup", true,
                                   false);
}

void MapMgr::CheckGradeForm() {}

void MapMgr::TraceBuild(int level, const std::vector<float>& depths) const {
  if (!carvex::Trace::Enabled()) return;
  nlohmann::ordered_json templates = nlohmann::ordered_json::array();
  // Paths and depths line up by index. An entry that was skipped for want of a loaded template is
  // still listed here, so the trace shows the planned row.
  for (const auto& entry : productTableList) templates.push_back(entry.Path());
  carvex::Trace::Emit("level_built", {{"level", level}, {"templates", templates}, {"depths", depths}});
}
