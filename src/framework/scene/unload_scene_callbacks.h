#pragma once
// What an unload request reports besides its events. The scene manager calls one of the two on
// the main thread during its frame update, in a later frame than the request.

#include <any>
#include <functional>
#include <string_view>

namespace carvex {

struct UnloadSceneCallbacks {
  /// The scene's objects are gone and the world closed it.
  std::function<void(std::string_view sceneAssetName, const std::any& userData)> onSuccess;
  /// The scene was not loaded, or was still loading or unloading.
  std::function<void(std::string_view sceneAssetName, std::string_view errorMessage, const std::any& userData)>
      onFailure;
};

}  // namespace carvex
