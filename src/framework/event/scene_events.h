#pragma once
// Events of the scene manager while it loads a scene: loaded, failed, progress, and each
// dependency asset loaded. All carry the user data given with the load request.

#include <any>
#include <string>
#include <string_view>

#include "framework/event/event_args.h"

namespace carvex {

/// A scene finished loading.
class SceneLoadedEvent final : public TypedEventArgs<SceneLoadedEvent> {
 public:
  static SceneLoadedEvent* Create(std::string_view sceneAssetName, float duration,
                                  const std::any& userData) {
    SceneLoadedEvent* e = AcquireBlank();
    e->SceneAssetName.assign(sceneAssetName);
    e->Duration = duration;
    e->UserData = userData;
    return e;
  }
  void Clear() override {
    EventArgs::Clear();
    SceneAssetName.clear();
    Duration = 0.0f;
  }

  std::string SceneAssetName;
  float Duration = 0.0f;  ///< seconds the load took
};

/// A scene could not be loaded.
class SceneLoadFailedEvent final : public TypedEventArgs<SceneLoadFailedEvent> {
 public:
  static SceneLoadFailedEvent* Create(std::string_view sceneAssetName,
                                      std::string_view errorMessage, const std::any& userData) {
    SceneLoadFailedEvent* e = AcquireBlank();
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

/// A scene load moved on.
class SceneLoadProgressEvent final : public TypedEventArgs<SceneLoadProgressEvent> {
 public:
  static SceneLoadProgressEvent* Create(std::string_view sceneAssetName, float progress,
                                        const std::any& userData) {
    SceneLoadProgressEvent* e = AcquireBlank();
    e->SceneAssetName.assign(sceneAssetName);
    e->Progress = progress;
    e->UserData = userData;
    return e;
  }
  void Clear() override {
    EventArgs::Clear();
    SceneAssetName.clear();
    Progress = 0.0f;
  }

  std::string SceneAssetName;
  float Progress = 0.0f;  ///< 0 to 1
};

/// One asset that a loading scene depends on was loaded.
class SceneDependencyLoadedEvent final : public TypedEventArgs<SceneDependencyLoadedEvent> {
 public:
  static SceneDependencyLoadedEvent* Create(std::string_view sceneAssetName,
                                            std::string_view dependencyAssetName, int loadedCount,
                                            int totalCount, const std::any& userData) {
    SceneDependencyLoadedEvent* e = AcquireBlank();
    e->SceneAssetName.assign(sceneAssetName);
    e->DependencyAssetName.assign(dependencyAssetName);
    e->LoadedCount = loadedCount;
    e->TotalCount = totalCount;
    e->UserData = userData;
    return e;
  }
  void Clear() override {
    EventArgs::Clear();
    SceneAssetName.clear();
    DependencyAssetName.clear();
    LoadedCount = TotalCount = 0;
  }

  std::string SceneAssetName;
  std::string DependencyAssetName;
  int LoadedCount = 0;  ///< dependencies loaded so far, this one included
  int TotalCount = 0;   ///< dependencies in all
};

}  // namespace carvex
