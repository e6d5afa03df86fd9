#pragma once
// A WorldSystem plugs an engine service (physics, tweens, UI input, rendering, host messages)
// into the frame loop. Each hook says where in World::Step it runs.

namespace carvex {

class World;

class WorldSystem {
 public:
  virtual ~WorldSystem() = default;

  /// Frame phase 1: platform events become input; queued host messages move to the main thread.
  virtual void PollEvents(World& world) { (void)world; }
  /// Frame phase 2, once per fixed step after the components' OnPhysicsStep: simulate `dt`
  /// seconds, then deliver the contacts that began or ended.
  virtual void PhysicsStep(World& world, float dt) { (void)world; (void)dt; }
  /// Frame phase 3: pointer events reach the UI (buttons fire here).
  virtual void DispatchInput(World& world) { (void)world; }
  /// Frame phase 5, after waiting routines resume: tweens and timers advance.
  virtual void Animate(World& world, float dt, float realDt) {
    (void)world; (void)dt; (void)realDt;
  }
  /// Frame phase 7: draw the frame (3D cameras, then UI). Headless worlds have no renderer.
  virtual void Render(World& world) { (void)world; }
  /// Frame phase 8, just before destroyed objects are removed.
  virtual void EndFrame(World& world) { (void)world; }
  /// A scene object is about to be removed (its components' OnDestroyed have run).
  virtual void ObjectRemoved(World& world, class SceneObject& object) { (void)world; (void)object; }
};

}  // namespace carvex
