/*
 * Passes typed configuration reads to a replaceable back-end and relays its change event to this
 * component's own listeners. Registration installs the built-in back-end, and
 * SetRemoteConfigManager can swap it later. Requests pass through Missing() first, so one that
 * comes too early logs a warning and a read answers the type's zero value instead of following a
 * null pointer.
 */
#include "game/services/remote_config_component.h"

#include "engine/core/log.h"

namespace Kestrel::Config {

RemoteConfigComponent::RemoteConfigComponent() = default;
RemoteConfigComponent::~RemoteConfigComponent() = default;

void RemoteConfigComponent::OnRegistered() {
  // Goes through the setter, not a plain assignment, so that the change listener is attached as
  // well.
  SetRemoteConfigManager(std::make_unique<EditorRemoteConfigManager>());
}

void RemoteConfigComponent::SetRemoteConfigManager(std::unique_ptr<BaseRemoteConfigManager> manager) {
  if (!manager) {
    carvex::Log::Error("RemoteConfigComponent: a null back-end is refused; the current one stays");
    return;
  }
  // Destroys the previous back-end together with its listener, so pointers obtained earlier from
  // RemoteConfigManager() end here. Listeners on the component's own event survive the swap, but
  // the swap itself raises no event.
  remoteConfigManager = std::move(manager);
  // The back-end is owned here, so the listener never outlives this component.
  remoteConfigManager->OnConfigChanged.AddListener([this] { handleConfigChanged(); });
}

void RemoteConfigComponent::handleConfigChanged() { OnConfigChanged.Invoke(); }

bool RemoteConfigComponent::Missing(const char* what) const {
  if (remoteConfigManager) return false;
  carvex::Log::Warning(carvex::Str("RemoteConfigComponent::", what, " before the component was created; no back-end yet"));
  return true;
}

void RemoteConfigComponent::fetchConfig() {
  if (!Missing("fetchConfig")) remoteConfigManager->fetchConfig();
}

std::string RemoteConfigComponent::getStringByKey(const std::string& key) {
  return Missing("getStringByKey") ? std::string() : remoteConfigManager->getStringByKey(key);
}

int32_t RemoteConfigComponent::getIntByKey(const std::string& key) {
  return Missing("getIntByKey") ? 0 : remoteConfigManager->getIntByKey(key);
}

double RemoteConfigComponent::getDoubleByKey(const std::string& key) {
  return Missing("getDoubleByKey") ? 0.0 : remoteConfigManager->getDoubleByKey(key);
}

bool RemoteConfigComponent::getBooleanByKey(const std::string& key) {
  return Missing("getBooleanByKey") ? false : remoteConfigManager->getBooleanByKey(key);
}

}  // namespace Kestrel::Config
