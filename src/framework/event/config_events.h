#pragma once
// Events of configuration loading: a configuration asset was read, or could not be. Both carry
// the user data given with the load request.

#include <any>
#include <string>
#include <string_view>

#include "framework/event/event_args.h"

namespace carvex {

/// A configuration asset was read into the configuration store.
class ConfigLoadedEvent final : public TypedEventArgs<ConfigLoadedEvent> {
 public:
  static ConfigLoadedEvent* Create(std::string_view configAssetName, float duration,
                                   const std::any& userData) {
    ConfigLoadedEvent* e = AcquireBlank();
    e->ConfigAssetName.assign(configAssetName);
    e->Duration = duration;
    e->UserData = userData;
    return e;
  }
  void Clear() override {
    EventArgs::Clear();
    ConfigAssetName.clear();
    Duration = 0.0f;
  }

  std::string ConfigAssetName;
  float Duration = 0.0f;  ///< seconds the load took
};

/// A configuration asset could not be loaded or did not parse.
class ConfigLoadFailedEvent final : public TypedEventArgs<ConfigLoadFailedEvent> {
 public:
  static ConfigLoadFailedEvent* Create(std::string_view configAssetName,
                                       std::string_view errorMessage, const std::any& userData) {
    ConfigLoadFailedEvent* e = AcquireBlank();
    e->ConfigAssetName.assign(configAssetName);
    e->ErrorMessage.assign(errorMessage);
    e->UserData = userData;
    return e;
  }
  void Clear() override {
    EventArgs::Clear();
    ConfigAssetName.clear();
    ErrorMessage.clear();
  }

  std::string ConfigAssetName;
  std::string ErrorMessage;
};

}  // namespace carvex
