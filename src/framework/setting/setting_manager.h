#pragma once
// SettingManager: the settings store as a framework component of the launch scene. It opens the
// store in the data folder (settings.db) when it is constructed, so set the data folder before
// the launch scene is built.

#include "framework/registry/framework_component.h"
#include "framework/setting/setting_store.h"

namespace carvex {

class SettingManager : public FrameworkComponent, public SettingStore {
 public:
  SettingManager() : SettingStore(SettingStore::DefaultPath()) {}
  explicit SettingManager(std::string databasePath) : SettingStore(std::move(databasePath)) {}
};

}  // namespace carvex
