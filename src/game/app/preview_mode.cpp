#include "game/app/preview_mode.h"

#include <string_view>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/scene/scene.h"
#include "engine/scene/world.h"
#include "engine/serial/template_cache.h"
#include "framework/datatable/data_table_manager.h"
#include "framework/event/event_pool.h"
#include "framework/procedure/procedure_manager.h"
#include "framework/registry/component_registry.h"
#include "framework/resource/resource_manager.h"
#include "framework/ui/form_manager.h"
#include "game/app/app.h"
#include "game/frame/asset_util.h"
#include "game/frame/game_entry.h"
#include "game/gameplay/game_mgr.h"
#include "game/gameplay/map_mgr.h"
#include "game/level/data_table_extension.h"
#include "game/level/dr_level_map_info.h"
#include "game/progress/game_events.h"
#include "game/progress/player_service.h"
#include "game/services/ad_manager.h"
#include "game/ui/ui_extension.h"

namespace carvex {

namespace {

using Kestrel::GameEntry;
using Kestrel::Utils::AssetUtil;

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

MapMgr* HeldMapMgr() {
  GameMgr* mgr = GameMgr::Instance();
  return mgr ? mgr->_MapMgr.Get() : nullptr;
}

}  // namespace

std::string PreviewMode::ResolveTemplateAsset(const std::string& nameOrPath) {
  if (EndsWith(nameOrPath, AssetUtil::kTemplateExtension)) return nameOrPath;
  return AssetUtil::GetPrefabAsset(nameOrPath);
}

void PreviewMode::OnFrame(float dt) {
  (void)dt;
  switch (stage_) {
    case Stage::WaitingForEntry:
      // GameEntry fills its members on its first frame, which ran before this one.
      if (!GameEntry::DataTable() || !GameEntry::Resource() || !GameEntry::Event()) return;
      StartTableLoads();
      stage_ = Stage::LoadingTables;
      return;
    case Stage::LoadingTables:
      if (TablesLoading()) return;
      EnterMainScene();
      return;
    case Stage::Playing: {
      // Taps jump through the HUD's jump area; a tap here only starts the layout again after a
      // win or a loss while no result form answers it.
      const Input& input = GetWorld().GetInput();
      if (input.AnyPointerDown() || input.GetKeyDown("Space")) RestartAfterEnd();
      return;
    }
    case Stage::Failed:
      return;
  }
}

void PreviewMode::StartTableLoads() {
  DataTableManager& tables = *GameEntry::DataTable();
  for (const std::string& name : AssetUtil::GetDataTableNames()) {
    auto target = Kestrel::DataTableExtension::ResolveDataTableName(name);
    if (target && tables.HasDataTable(target->rowClass->type, target->name)) continue;
    Kestrel::DataTableExtension::LoadDataTable(tables, name, AssetUtil::GetDataTableAsset(name, true),
                                               std::string("preview"));
  }
}

bool PreviewMode::TablesLoading() const {
  const DataTableManager& tables = *GameEntry::DataTable();
  for (const DataTableBase* table : tables.GetAllDataTables())
    if (tables.IsLoading(*table)) return true;
  return false;
}

void PreviewMode::EnterMainScene() {
  PlayerService& service = PlayerService::Instance();
  if (!service.HasUserData()) service.InitData();
  if (options.level > 0) service.UserData().SetCurrentLevel(options.level);

  TemplateCache& templates = GameEntry::Resource()->Templates();
  if (!options.tableTemplate.empty()) {
    // Read before the scene, so that a template that does not load shows nothing at all.
    templateAsset_ = ResolveTemplateAsset(options.tableTemplate);
    if (!templates.Load(templateAsset_)) {
      Log::Error(Str("Preview: the template '", templateAsset_, "' did not load; nothing to show"));
      stage_ = Stage::Failed;
      return;
    }
  }
  SerialResult<Scene*> scene = templates.LoadScene(kMainScene, GetWorld());
  if (!scene) {
    Log::Error(Str("Preview: the main scene '", kMainScene, "' did not load; nothing to show"));
    stage_ = Stage::Failed;
    return;
  }
  mainScene_ = scene.Value();
  if (!templateAsset_.empty() && !LayOutTemplate()) {
    stage_ = Stage::Failed;
    return;
  }
  OpenHud();
  stage_ = Stage::Playing;
  if (!openForm.empty()) Kestrel::UI::UIExtension::OpenUI(GameEntry::UI(), openForm, "Middle", false, false);
  if (options.level > 0) {
    Log::Info(Str("Preview: level ", options.level, "; click, tap or press Space to jump"));
  } else {
    Log::Info(Str("Preview: table '", templateAsset_, "'; click, tap or press Space to jump"));
  }
}

bool PreviewMode::LayOutTemplate() {
  MapMgr* map = HeldMapMgr();
  if (!map) {
    Log::Error("Preview: the main scene's GameMgr holds no MapMgr; the template is not laid out");
    return false;
  }
  // Disabled before its first frame, the builder never reads the level table nor builds the
  // saved level; it still builds (and rebuilds) the one-row layout it is handed here.
  map->SetEnabled(false);
  TemplateCache& templates = GameEntry::Resource()->Templates();
  map->TableEachList = {AssetRef<ObjectTemplate>(templateAsset_, templates.Load(templateAsset_).Value())};
  const int level = PlayerService::Instance().UserData().CurrentLevel();
  Kestrel::DRLevelMapInfo row;
  row.ParseDataRow(Str(level, "\tpreview\t0\t", kTemplateDepth, ",", kTemplateDepth + kFinishAfter),
                   std::string("preview"));
  map->_DRLevelMapInfo = {row};
  map->ProductMap(false);
  return true;
}

void PreviewMode::OpenHud() {
  // What the main procedure does once the main scene is in: the ad service, then the HUD.
  if (AdManager* ad = GameEntry::Ad(); ad && !ad->Initialised()) ad->InitManager();
  Kestrel::UI::UIExtension::OpenUI(GameEntry::UI(), kHudForm, "Middle", false, false, std::any(this));
}

bool PreviewMode::HudOpen() const {
  return Kestrel::UI::UIExtension::GetUIForm(GameEntry::UI(), kHudForm, "Middle") != nullptr;
}

void PreviewMode::RestartAfterEnd() {
  GameMgr* mgr = GameMgr::Instance();
  if (!mgr || (mgr->_GameState != GameState::Win && mgr->_GameState != GameState::Lose)) return;
  carvex::FormManager* ui = GameEntry::UI();
  for (const char* form : {"Game/WinForm", "Game/LoseForm"}) {
    const std::string path = AssetUtil::GetUIFormAsset(form);
    if (ui && (ui->HasUIForm(path) || ui->IsLoadingUIForm(path))) return;
  }
  if (MapMgr* map = mgr->_MapMgr.Get()) {
    Log::Info(Str("Preview: ", GameStateName(mgr->_GameState), "; the layout starts again"));
    map->RestartCurrentLevel();
  }
}

PreviewMode* StartPreview(App& app, PreviewOptions options) {
  if (!app.LaunchScene()) {
    Log::Error("Preview: the app has not booted; no preview");
    return nullptr;
  }
  if (options.tableTemplate.empty() == (options.level <= 0)) {
    Log::Error("Preview: name either a table template or a level from 1; no preview");
    return nullptr;
  }
  // The preview stands in for the startup chain: the procedures never start, so they do not
  // load the main scene a second time.
  if (auto* procedures = ComponentRegistry::Of(app.GetWorld()).Get<ProcedureManager>()) procedures->SetEnabled(false);
  PreviewMode& preview = app.GetWorld().CreateObject("Preview").AddComponent<PreviewMode>();
  preview.options = std::move(options);
  return &preview;
}

}  // namespace carvex
