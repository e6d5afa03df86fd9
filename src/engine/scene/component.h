#pragma once
// Component: behaviour attached to a scene object. Override only the hooks you need; each hook's
// comment says when the world calls it. Inactive objects (self or a parent inactive) and disabled
// components get no hooks, except OnDisabled/OnDestroyed as stated.

#include <cstdint>
#include <string>

#include "engine/scene/object.h"
#include "engine/scene/ref.h"
#include "engine/scene/routine.h"

namespace carvex {

class Collider;
class SceneObject;
class Transform;
class World;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  SceneObject& GetObject() const { return *object_; }
  Transform& GetTransform() const;
  World& GetWorld() const;
  /// The owning object's name.
  const std::string& Name() const;

  /// A disabled component gets no frame, physics or trigger hooks; OnEnabled/OnDisabled follow.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  /// Enabled, and its object active in the hierarchy and not being destroyed.
  bool IsActiveAndEnabled() const;

  /// Sibling component lookups on the owning object.
  template <typename T> T* GetComponent() const;

  /// Takes a routine whose first step has already run (routines are eager) and runs the rest
  /// in later frames. Returns 0 when the routine already ended or this component is inactive.
  RoutineId StartRoutine(Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();

 protected:
  friend class World;
  friend class SceneObject;

  /// Right after the component is added (or its template instantiated), the first time its
  /// object is active. Fields from templates are already set.
  virtual void OnCreated() {}
  /// Each time the component becomes active and enabled (after OnCreated the first time).
  virtual void OnEnabled() {}
  /// Each time it stops being active and enabled, and before OnDestroyed if it was.
  virtual void OnDisabled() {}
  /// Once, before the component's first physics step or frame update.
  virtual void OnFirstFrame() {}
  /// Every fixed physics step, before the physics world steps. `dt` is the fixed step.
  virtual void OnPhysicsStep(float dt) { (void)dt; }
  /// After a physics step, when a trigger contact between `other` and a collider of this
  /// object begins or ends.
  virtual void OnTriggerBegin(Collider& other) { (void)other; }
  virtual void OnTriggerEnd(Collider& other) { (void)other; }
  /// Every frame, in creation order. `dt` is the scaled frame delta.
  virtual void OnFrame(float dt) { (void)dt; }
  /// Every frame, after all OnFrame hooks and tweens.
  virtual void OnLateFrame(float dt) { (void)dt; }
  /// When the object is really removed, at the end of the frame it was destroyed in.
  virtual void OnDestroyed() {}
  /// Platform lifecycle: the application was paused (true) or resumed (false); it quits.
  virtual void OnAppPause(bool paused) { (void)paused; }
  virtual void OnAppQuit() {}

 private:
  /// Whether hooks may run now (active, enabled, not destroyed).
  bool CanRun() const;

  SceneObject* object_ = nullptr;
  uint64_t order_ = 0;       ///< creation order, for deterministic hook order
  size_t worldIndex_ = 0;    ///< place in the world's component list
  bool enabled_ = true;
  bool created_ = false;     ///< OnCreated has run
  bool live_ = false;        ///< OnEnabled has run without a matching OnDisabled
  bool started_ = false;     ///< OnFirstFrame has run
  bool startQueued_ = false; ///< waiting in the world's first-frame queue
  bool destroying_ = false;
};

}  // namespace carvex

#include "engine/scene/scene_object.h"

namespace carvex {
template <typename T>
T* Component::GetComponent() const {
  return object_->GetComponent<T>();
}
}  // namespace carvex
