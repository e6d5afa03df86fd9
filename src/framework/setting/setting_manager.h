#pragma once
// SettingManager: the settings store as a framework component of the launch scene. It opens the
// store in the data folder (settings.db) when it is constructed, so set the data folder before
// the launch scene is built. Pausing (focus loss, minimising) and quitting wait until every set is
// in the file, since the process may be ended without another word after either.

#include "framework/registry/framework_component.h"
#include "framework/setting/setting_store.h"

namespace carvex {

class SettingManager : public FrameworkComponent, public SettingStore {
 public:
  SettingManager() : SettingStore(SettingStore::DefaultPath()) {}
  explicit SettingManager(std::string databasePath) : SettingStore(std::move(databasePath)) {}

  void OnAppPause(bool paused) override {
    if (paused) Save();
  }
  void OnAppQuit() override { Save(); }
};

}  // namespace carvex
