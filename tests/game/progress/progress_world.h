#pragma once
// A launch-like headless world for the progress tests: the settings store in a temp data folder,
// a data table manager, AdManager on a recording host, and GameEntry, stepped one frame so that
// GameEntry holds them. Several worlds may use one TempDataDir in turn (a restart of the game).

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "engine/core/paths.h"
#include "engine/host/host_message_system.h"
#include "engine/host/recording_host_bridge.h"
#include "engine/scene/world.h"
#include "framework/datatable/data_table_manager.h"
#include "framework/registry/component_registry.h"
#include "framework/setting/setting_manager.h"
#include "game/frame/game_entry.h"
#include "game/level/data_row_classes.h"
#include "game/services/ad_manager.h"

namespace progress_test {

/// A fresh data folder made the game's data folder, removed afterwards.
struct TempDataDir {
  std::filesystem::path path;
  TempDataDir() {
    char pattern[] = "/tmp/carvex-progress-XXXXXX";
    path = mkdtemp(pattern);
    carvex::Paths::SetDataDir(path.string());
  }
  ~TempDataDir() { std::filesystem::remove_all(path); }
};

class ProgressWorld {
 public:
  ProgressWorld() {
    Kestrel::GameEntry::Clear();
    carvex::ComponentRegistry::Of(world);
    world.AddSystem<carvex::HostMessageSystem>(host);
    world.CreateObject("UICamera", &world.CreateObject("Camera"));
    carvex::SceneObject& framework = world.CreateObject("Framework");
    setting = &framework.AddComponent<carvex::SettingManager>();
    tables = &framework.AddComponent<carvex::DataTableManager>();
    tables->SetRowRegistry(&Kestrel::DataRowClasses());
    ads = &world.CreateObject("AdManager").AddComponent<AdManager>();
    world.CreateObject("GameEntry").AddComponent<Kestrel::GameEntry>();
    world.Step(1.0 / 60.0);
    ads->InitManager();
  }
  ~ProgressWorld() { Kestrel::GameEntry::Clear(); }

  /// Creates table T and reads its rows from text (one tab-separated row per line).
  template <typename T>
  void Table(std::string_view rows) {
    auto* table = tables->CreateDataTable<T>();
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(table->ParseText(rows));
  }
  std::string Stored(std::string_view key) const { return setting->GetString(key); }

  carvex::RecordingHostBridge host;
  carvex::World world;
  carvex::SettingManager* setting = nullptr;
  carvex::DataTableManager* tables = nullptr;
  AdManager* ads = nullptr;
};

}  // namespace progress_test
