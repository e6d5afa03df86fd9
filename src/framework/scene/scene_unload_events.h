#pragma once
// Events of the scene manager when it unloads a scene: unloaded, or refused. Both carry the user
// data given with the unload request.

#include <any>
#include <string>
#include <string_view>

#include "framework/event/event_args.h"

namespace carvex {

/// A scene was unloaded: its objects are gone and the world closed it.
class SceneUnloadedEvent final : public TypedEventArgs<SceneUnloadedEvent> {
 public:
  static SceneUnloadedEvent* Create(std::string_view sceneAssetName, const std::any& userData) {
    SceneUnloadedEvent* e = AcquireBlank();
    e->SceneAssetName.assign(sceneAssetName);
    e->UserData = userData;
    return e;
  }
  void Clear() override {
    EventArgs::Clear();
    SceneAssetName.clear();
  }

  std::string SceneAssetName;
};

/// A scene could not be unloaded (it was not loaded, or still loading or unloading).
class SceneUnloadFailedEvent final : public TypedEventArgs<SceneUnloadFailedEvent> {
 public:
  static SceneUnloadFailedEvent* Create(std::string_view sceneAssetName, std::string_view errorMessage,
                                        const std::any& userData) {
    SceneUnloadFailedEvent* e = AcquireBlank();
    e->SceneAssetName.assign(sceneAssetName);
    e->ErrorMessage.assign(errorMessage);
    e->UserData = userData;
    return e;
  }
  void Clear() override {
    EventArgs::Clear();
    SceneAssetName.clear();
    ErrorMessage.clear();
  }

  std::string SceneAssetName;
  std::string ErrorMessage;
};

}  // namespace carvex
