#pragma once
// SceneManager: the framework's scene component. It loads scene assets (".scene") additively into
// the world through the ResourceManager and unloads them again, and knows which scene assets it
// has loaded, is loading and is unloading.
//
// A load runs over several later frames, never inside LoadScene: the scene file is read, then
// every object template it names (one SceneDependencyLoadedEvent each), then the scene is built
// into a new scene of the world. SceneLoadProgressEvent reports each step (0 to 1, the last one
// 1) and SceneLoadedEvent or SceneLoadFailedEvent ends the load; all go to the world's EventPool
// with the user data of the request. An unload destroys the scene's objects at the end of the
// frame; SceneUnloadedEvent (or SceneUnloadFailedEvent) and the unload callbacks follow in the
// next frame update. Without an event pool the events are dropped with a log line.

#include <any>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/registry/framework_component.h"
#include "framework/scene/unload_scene_callbacks.h"

namespace carvex {

class EventArgs;
class Scene;

class SceneManager : public FrameworkComponent {
 public:
  SceneManager();
  ~SceneManager() override;

  /// Starts loading the scene asset `sceneAssetName` at load `priority`. False, with a log line
  /// and a SceneLoadFailedEvent in a later frame, for an empty name or a scene asset that is
  /// already loaded, loading or unloading.
  bool LoadScene(std::string_view sceneAssetName, int priority = 0, std::any userData = {});
  /// Starts unloading a loaded scene asset. False, with a log line and the failure callback and
  /// event in a later frame, when it is not loaded (or is still loading, or already unloading).
  bool UnloadScene(std::string_view sceneAssetName, UnloadSceneCallbacks callbacks = {}, std::any userData = {});

  bool SceneIsLoaded(std::string_view sceneAssetName) const;
  bool SceneIsLoading(std::string_view sceneAssetName) const;
  bool SceneIsUnloading(std::string_view sceneAssetName) const;
  /// The loaded scene assets, in the order their loads completed.
  std::vector<std::string> GetLoadedSceneAssetNames() const;
  void GetLoadedSceneAssetNames(std::vector<std::string>& out) const;
  std::vector<std::string> GetLoadingSceneAssetNames() const;
  std::vector<std::string> GetUnloadingSceneAssetNames() const;
  /// The world scene a loaded scene asset was built into, or nullptr.
  Scene* GetLoadedScene(std::string_view sceneAssetName) const;

 protected:
  /// Reports unloads the world has finished and requests that were refused; notices scenes that
  /// were closed behind the manager's back.
  void OnFrame(float dt) override;
  void OnUnregistering() override;

 private:
  enum class Stage { ReadingFile, Dependencies, Building };
  struct Loading {
    int serial = 0;
    std::string assetName;
    int priority = 0;
    std::any userData;
    double startedAt = 0.0;  ///< world real time of the request
    Stage stage = Stage::ReadingFile;
    std::vector<std::string> dependencies;
    int dependenciesLoaded = 0;
    std::vector<int> loadIds;  ///< resource loads under way for it
  };
  struct Loaded {
    std::string assetName;
    Scene* scene = nullptr;
  };
  struct Unloading {
    std::string assetName;
    Scene* scene = nullptr;
    uint64_t frame = 0;
    UnloadSceneCallbacks callbacks;
    std::any userData;
  };
  struct Refused {
    bool unload = false;
    std::string assetName;
    std::string errorMessage;
    uint64_t frame = 0;
    UnloadSceneCallbacks callbacks;
    std::any userData;
  };

  Loading* FindLoading(int serial);
  bool SceneIsOpen(const Scene* scene, std::string_view assetName) const;
  void Refuse(bool unload, std::string_view assetName, std::string errorMessage, UnloadSceneCallbacks callbacks,
              std::any userData);
  void Fire(EventArgs* e);
  void OnFileRead(int serial, std::string_view text);
  void LoadDependencies(Loading& load);
  void OnDependencyLoaded(int serial, std::string_view dependency);
  void Build(Loading& load);
  void OnSceneFileLoaded(int serial);
  void FailLoad(int serial, std::string_view errorMessage);
  void Progress(const Loading& load, int stepsDone);

  std::vector<Loading> loading_;
  std::vector<Loaded> loaded_;
  std::vector<Unloading> unloading_;
  std::vector<Refused> refused_;
  int nextSerial_ = 1;
};

}  // namespace carvex
