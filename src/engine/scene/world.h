#pragma once
// World: the scenes, their objects and components, the services plugged into the frame loop, and
// the frame loop itself (Step). Headless and windowed runs step the same World.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/scene/component.h"
#include "engine/scene/routine_scheduler.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world_system.h"

namespace carvex {

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  /// Runs one frame of `realDelta` seconds (the order is written down in world.cpp).
  void Step(double realDelta);

  Time& GetTime() { return time_; }
  const Time& GetTime() const { return time_; }
  Input& GetInput() { return input_; }
  RoutineScheduler& Routines() { return routines_; }

  // --- Objects -------------------------------------------------------------------------------

  /// Creates an active, empty object under `parent` (or as a root of the active scene).
  SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
  /// Creates an object whose components get no hooks until Awaken (for building templates).
  SceneObject& CreateDormantObject(std::string name, SceneObject* parent = nullptr);
  /// Runs the deferred OnCreated / OnEnabled of a dormant tree and schedules OnFirstFrame.
  void Awaken(SceneObject& root);

  /// Marks an object (and its children) for removal at the end of this frame. Marked objects get
  /// no further hooks and their routines stop at once.
  void Destroy(SceneObject* object);
  void Destroy(SceneObject& object) { Destroy(&object); }
  /// Removes one component at the end of the frame.
  void Destroy(Component* component);

  /// First active object with this name, searching every scene depth first; a path with '/'
  /// ("Camera/UICamera") starts at a root object.
  SceneObject* Find(std::string_view nameOrPath) const;
  /// First live component of type T (in creation order), inactive ones only when asked.
  template <typename T> T* FindComponent(bool includeInactive = false) const;
  template <typename T> void FindComponents(std::vector<T*>& out, bool includeInactive = false) const;

  // --- Scenes --------------------------------------------------------------------------------

  /// Opens a new empty scene; it becomes active when `makeActive` (new roots go there).
  Scene& CreateScene(std::string name, std::string assetPath = {}, bool makeActive = false);
  /// Destroys every object of the scene and closes it at the end of the frame.
  void UnloadScene(Scene& scene);
  Scene* GetScene(std::string_view name) const;
  Scene& ActiveScene() const { return *activeScene_; }
  void SetActiveScene(Scene& scene) { activeScene_ = &scene; }
  size_t SceneCount() const { return scenes_.size(); }
  Scene& SceneAt(size_t i) const { return *scenes_[i]; }

  // --- Systems -------------------------------------------------------------------------------

  /// Adds a service to the frame loop; systems run in the order they were added.
  template <typename T, typename... Args>
  T& AddSystem(Args&&... args) {
    auto s = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *s;
    systems_.push_back(std::move(s));
    return ref;
  }
  template <typename T> T* GetSystem() const {
    for (const auto& s : systems_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }

  /// Where input comes from each frame (window, script, bot); not owned. May be null.
  void SetInputSource(InputSource* source) { inputSource_ = source; }

  // --- Platform lifecycle --------------------------------------------------------------------

  void NotifyAppPause(bool paused);
  /// The application quits: every runnable component's OnAppQuit, once (later calls do nothing).
  void NotifyAppQuit();
  bool AppQuitNotified() const { return appQuitNotified_; }

  /// Delivers a trigger contact to the runnable components of `object` (physics calls this after
  /// a step, never from inside the simulation).
  void DeliverTrigger(SceneObject& object, Collider& other, bool begin);

  /// Number of live components (for summaries and tests).
  size_t ComponentCount() const;
  size_t ObjectCount() const;

 private:
  friend class SceneObject;
  friend class Component;

  SceneObject& MakeObject(std::string name, SceneObject* parent, bool awake);
  void Register(Component& c);
  void ComponentActivated(Component& c);
  void ComponentDeactivated(Component& c);
  void RunFirstFrames();
  template <typename F> void ForEachRunnable(F&& hook);
  void MarkDestroying(SceneObject& object);
  void FlushDestroyed();
  void RemoveObject(SceneObject& object);
  void RemoveComponent(Component& c);

  Time time_;
  Input input_;
  RoutineScheduler routines_;
  InputSource* inputSource_ = nullptr;
  std::vector<std::unique_ptr<Scene>> scenes_;
  Scene* activeScene_ = nullptr;
  std::vector<std::unique_ptr<WorldSystem>> systems_;
  std::vector<Component*> components_;  ///< creation order; removed entries are nulled
  std::vector<Component*> firstFrameQueue_, firstFrameWork_;
  std::vector<Ref<SceneObject>> destroyQueue_;
  std::vector<Ref<Component>> destroyComponentQueue_;
  std::vector<Ref<SceneObject>> destroyWork_;
  std::vector<Ref<Component>> destroyComponentWork_;
  std::vector<Scene*> unloadQueue_;
  uint64_t nextOrder_ = 1;
  size_t nulledComponents_ = 0;
  bool appQuitNotified_ = false;
};

template <typename T>
T* World::FindComponent(bool includeInactive) const {
  for (Component* c : components_) {
    if (!c || c->destroying_) continue;
    if (!includeInactive && !c->GetObject().ActiveInHierarchy()) continue;
    if (auto* t = dynamic_cast<T*>(c)) return t;
  }
  return nullptr;
}

template <typename T>
void World::FindComponents(std::vector<T*>& out, bool includeInactive) const {
  for (Component* c : components_) {
    if (!c || c->destroying_) continue;
    if (!includeInactive && !c->GetObject().ActiveInHierarchy()) continue;
    if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
  }
}

}  // namespace carvex
