#pragma once
// RemoteConfigComponent: the launch scene's remote configuration service, reached as
// Kestrel::GameEntry::RemoteConfig. It registers with the framework's registry and makes its
// back-end (EditorRemoteConfigManager, built-in defaults) when it is created, forwards every
// request to it, and raises its own OnConfigChanged whenever the back-end reports new values.

#include <cstdint>
#include <memory>
#include <string>

#include "framework/registry/framework_component.h"
#include "game/services/remote_config_manager.h"

namespace Kestrel::Config {

class RemoteConfigComponent : public carvex::FrameworkComponent {
 public:
  RemoteConfigComponent();
  ~RemoteConfigComponent() override;

  /// Raised after the back-end received new values.
  ConfigChangedEvent OnConfigChanged;

  /// Asks the back-end to fetch new values; the built-in back-end fetches nothing.
  void fetchConfig();
  std::string getStringByKey(const std::string& key);
  int32_t getIntByKey(const std::string& key);
  double getDoubleByKey(const std::string& key);
  bool getBooleanByKey(const std::string& key);

  /// Replaces the back-end (a source that really fetches, tests) and listens to its changes.
  /// A null back-end is refused with a log line.
  void SetRemoteConfigManager(std::unique_ptr<BaseRemoteConfigManager> manager);
  /// The back-end in use; null before the component is created.
  BaseRemoteConfigManager* RemoteConfigManager() const { return remoteConfigManager.get(); }

 protected:
  /// Makes the EditorRemoteConfigManager back-end.
  void OnRegistered() override;

 private:
  void handleConfigChanged();
  /// True (with a log line) when there is no back-end to forward `what` to.
  bool Missing(const char* what) const;

  std::unique_ptr<BaseRemoteConfigManager> remoteConfigManager;
};

}  // namespace Kestrel::Config
