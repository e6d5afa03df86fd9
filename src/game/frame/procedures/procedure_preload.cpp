/*
 * Drives the last loading step before the main scene by turning load events into flags. OnEnter
 * subscribes first and then requests the tables; each request puts a false entry in m_LoadedFlag,
 * and the success events turn entries true. OnUpdate polls that map and moves on only when no
 * false entry is left. A failure leaves its entry false, which holds the procedure here until the
 * retry on the page brings a success.
 */
#include "game/frame/procedures/procedure_preload.h"

#include <algorithm>
#include <any>

#include "engine/core/log.h"
#include "framework/datatable/data_table_manager.h"
#include "framework/event/config_events.h"
#include "framework/event/data_table_events.h"
#include "framework/event/event_pool.h"
#include "framework/procedure/procedure_data.h"
#include "game/frame/asset_util.h"
#include "game/frame/constant.h"
#include "game/frame/game_entry.h"
#include "game/frame/procedures/procedure_change_scene.h"
#include "game/level/data_table_extension.h"
#include "game/progress/player_service.h"
#include "game/services/remote_config_component.h"

namespace Kestrel::Procedure {

using Utils::AssetUtil;

void ProcedurePreload::OnEnter() {
  carvex::Procedure::OnEnter();
  // Subscribing comes before PreloadResources so that no load event can arrive without a handler.
  if (carvex::EventPool* events = GameEntry::Event()) {
    events->Subscribe(carvex::ConfigLoadedEvent::EventId, carvex::EventHandler(this, &ProcedurePreload::OnLoadConfigSuccess));
    events->Subscribe(carvex::ConfigLoadFailedEvent::EventId,
                      carvex::EventHandler(this, &ProcedurePreload::OnLoadConfigFailure));
    events->Subscribe(carvex::DataTableLoadedEvent::EventId,
                      carvex::EventHandler(this, &ProcedurePreload::OnLoadDataTableSuccess));
    events->Subscribe(carvex::DataTableLoadFailedEvent::EventId,
                      carvex::EventHandler(this, &ProcedurePreload::OnLoadDataTableFailure));
  }
  // Both containers are emptied before PreloadResources fills them. Clearing m_LoadedFlag
  // afterwards would leave OnUpdate with nothing to wait for, and it would go on at once.
  m_LoadedFlag.clear();
  m_FailedAssets.clear();
  PreloadResources();
}

void ProcedurePreload::PreloadResources() {
  // The remote configuration arrives when it arrives; start-up does not wait for it.
  if (GameEntry::RemoteConfig) GameEntry::RemoteConfig->fetchConfig();
  for (const std::string& dataTableName : AssetUtil::GetDataTableNames()) LoadDataTable(dataTableName);
}

// Used for the first load and for each retry. Both maps are keyed by the asset name, not the table
// name, because that is what the load events carry.
void ProcedurePreload::LoadDataTable(const std::string& dataTableName) {
  const std::string dataTableAssetName = AssetUtil::GetDataTableAsset(dataTableName, true);
  // The false entry is written before the load is requested, so a success reported during the
  // request would not be overwritten. It also makes OnUpdate wait when there is no table manager.
  m_LoadedFlag[dataTableAssetName] = false;
  m_TableOfAsset[dataTableAssetName] = dataTableName;
  // The user data holds a ProcedurePreload*, and IsUserData casts to exactly that pointer type.
  // Passing a base class pointer instead would make the handlers ignore their own events.
  if (carvex::DataTableManager* tables = GameEntry::DataTable())
    DataTableExtension::LoadDataTable(*tables, dataTableName, dataTableAssetName, std::any(this));
}

void ProcedurePreload::OnLoadConfigSuccess(carvex::Object* sender, const carvex::EventArgs& e) {
  (void)sender;
  const auto* ne = dynamic_cast<const carvex::ConfigLoadedEvent*>(&e);
  if (!ne || !IsUserData(ne->UserData, this)) return;
  // An asset missing from the map is added here as true, so it cannot hold up OnUpdate.
  m_LoadedFlag[ne->ConfigAssetName] = true;
}

void ProcedurePreload::OnLoadConfigFailure(carvex::Object* sender, const carvex::EventArgs& e) {
  (void)sender;
  (void)dynamic_cast<const carvex::ConfigLoadFailedEvent*>(&e);
}

void ProcedurePreload::OnLoadDataTableSuccess(carvex::Object* sender, const carvex::EventArgs& e) {
  (void)sender;
  const auto* ne = dynamic_cast<const carvex::DataTableLoadedEvent*>(&e);
  // Events are shared by all subscribers; only loads this procedure asked for may change its
  // flags.
  if (!ne || !IsUserData(ne->UserData, this)) return;
  m_LoadedFlag[ne->DataTableAssetName] = true;
}

void ProcedurePreload::OnLoadDataTableFailure(carvex::Object* sender, const carvex::EventArgs& e) {
  (void)sender;
  const auto* ne = dynamic_cast<const carvex::DataTableLoadFailedEvent*>(&e);
  if (!ne || !IsUserData(ne->UserData, this)) return;
  carvex::Log::Warning(carvex::Str("Startup: the data table '", ne->DataTableAssetName,
                                   "' did not load: ", ne->ErrorMessage));
  // An asset is listed once however often its failure is reported, so a retry requests it once.
  // Its flag is not touched and stays false.
  if (std::find(m_FailedAssets.begin(), m_FailedAssets.end(), ne->DataTableAssetName) == m_FailedAssets.end())
    m_FailedAssets.push_back(ne->DataTableAssetName);
  m_FailurePage.ShowFailure(StartupTexts::DataTableFailed, [this] { RetryFailedTables(); });
}

// Runs from the retry button. Only the failed tables are requested again; those already loaded
// keep their true flags.
void ProcedurePreload::RetryFailedTables() {
  std::vector<std::string> failed;
  // The swap empties the member before any load starts. A failure reported while the loop runs
  // then lands in m_FailedAssets for the next retry and cannot disturb the list being walked.
  failed.swap(m_FailedAssets);
  carvex::DataTableManager* tables = GameEntry::DataTable();
  for (const std::string& asset : failed) {
    const auto named = m_TableOfAsset.find(asset);
    if (named == m_TableOfAsset.end()) continue;
    // The failed table is still held (empty); it is made again for the new read.
    if (auto target = DataTableExtension::ResolveDataTableName(named->second); target && tables)
      tables->DestroyDataTable(target->rowClass->type, target->name);
    LoadDataTable(named->second);
  }
}

void ProcedurePreload::OnUpdate(float elapsed, float realElapsed) {
  carvex::Procedure::OnUpdate(elapsed, realElapsed);
  // One false entry is enough to wait another frame, for example three tables true and one still
  // loading.
  for (const auto& [asset, loaded] : m_LoadedFlag)
    if (!loaded) return;
  // Reached only with every flag true, so the player data is initialised after the tables are in.
  // The scene name is stored before the state change so that it is already there for the next
  // procedure.
  PlayerService::Instance().InitData();
  Data().SetString(Definition::Constant::ProcedureData::NextSceneId, "Main");
  ChangeState<ProcedureChangeScene>();
}

void ProcedurePreload::OnLeave() {
  // Each handler is built from the same object and method as in OnEnter. The two lists must stay
  // in step, or a handler would outlive the procedure's turn.
  if (carvex::EventPool* events = GameEntry::Event()) {
    events->Unsubscribe(carvex::ConfigLoadedEvent::EventId,
                        carvex::EventHandler(this, &ProcedurePreload::OnLoadConfigSuccess));
    events->Unsubscribe(carvex::ConfigLoadFailedEvent::EventId,
                        carvex::EventHandler(this, &ProcedurePreload::OnLoadConfigFailure));
    events->Unsubscribe(carvex::DataTableLoadedEvent::EventId,
                        carvex::EventHandler(this, &ProcedurePreload::OnLoadDataTableSuccess));
    events->Unsubscribe(carvex::DataTableLoadFailedEvent::EventId,
                        carvex::EventHandler(this, &ProcedurePreload::OnLoadDataTableFailure));
  }
  m_FailurePage.Close();
  carvex::Procedure::OnLeave();
}

}  // namespace Kestrel::Procedure
