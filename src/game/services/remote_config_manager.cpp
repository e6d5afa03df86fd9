/*
 * Answers typed configuration reads from a map that the constructor fills. The public getters
 * share Get(), which needs both the key and the stored type to match.
 */
#include "game/services/remote_config_manager.h"

#include "engine/core/log.h"

namespace Kestrel::Config {

EditorRemoteConfigManager::EditorRemoteConfigManager() { initConfig(); }

void EditorRemoteConfigManager::initConfig() {
  // The explicit int32_t selects the variant alternative that getIntByKey looks for later.
  defaultConfig["adDelay"] = int32_t{100};
  defaultConfig["adCd"] = int32_t{100};
  defaultConfig["adMaxGames"] = int32_t{2};
}

template <typename T>
T EditorRemoteConfigManager::Get(const std::string& key, const char* typeName) {
  auto it = defaultConfig.find(key);
  if (it == defaultConfig.end()) {
    carvex::Log::Info(carvex::Str("remote config: no value for key '", key, "'"));
    return T{};
  }
  // No conversion between types: getIntByKey("adDelay") gives 100, but getDoubleByKey("adDelay")
  // finds an int32_t, logs that and gives 0.0.
  if (const T* v = std::get_if<T>(&it->second)) return *v;
  carvex::Log::Info(carvex::Str("remote config: key '", key, "' holds no ", typeName, " value"));
  return T{};
}

std::string EditorRemoteConfigManager::getStringByKey(const std::string& key) {
  return Get<std::string>(key, "string");
}
int32_t EditorRemoteConfigManager::getIntByKey(const std::string& key) {
  return Get<int32_t>(key, "integer");
}
double EditorRemoteConfigManager::getDoubleByKey(const std::string& key) {
  return Get<double>(key, "double");
}
bool EditorRemoteConfigManager::getBooleanByKey(const std::string& key) {
  return Get<bool>(key, "boolean");
}

}  // namespace Kestrel::Config
