#pragma once
// PhysicsWorld: the rigid-body simulation of one World, plugged into its frame loop. Each fixed
// step it takes up bodies and colliders changed by code, advances the simulation by exactly one
// step, writes the bodies' poses back, and then delivers trigger begin/end contacts (never from
// inside the simulation). Identical inputs give bit-identical results.
//
//   const PhysicsSettings settings = PhysicsSettings::LoadProject();
//   world.GetTime().SetSettings(settings.ToTimeSettings());
//   world.AddSystem<PhysicsWorld>(settings);
//
// Triggers: a trigger collider reports contacts with solid colliders (static, kinematic or
// dynamic), decided from the shapes' real overlap (negative distance) at the poses after the
// step, not from bounding boxes. The colliders of the trigger's own body never count, and two
// triggers never touch each other. Begin and end reach the components of the trigger's object
// first, then those of the other collider's object (order: see trigger_contacts.h).
//
// Leaving: a collider that is disabled or whose object is deactivated leaves its contacts at
// once (ends follow at the next delivery, begins still queued are dropped). A destroyed one
// leaves at the next physics step or at the end of the frame, whichever comes first; the other
// side then gets its end, the destroyed object none. One destroyed from OnDestroyed, while
// objects are being removed, leaves without any end.

#include <cstdint>
#include <memory>

#include "engine/math/math.h"
#include "engine/physics/physics_settings.h"
#include "engine/scene/world_system.h"

namespace carvex {

class Collider;
class PhysicsBody;
class SceneObject;
class World;

class PhysicsWorld final : public WorldSystem {
 public:
  explicit PhysicsWorld(const PhysicsSettings& settings = {});
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// The physics world of `world`, or nullptr when none was added.
  static PhysicsWorld* Get(const World& world);

  const PhysicsSettings& Settings() const { return settings_; }
  /// Acceleration of bodies that use gravity, m/s².
  Vec3 Gravity() const { return settings_.gravity; }
  void SetGravity(const Vec3& gravity);

  /// Physics steps simulated so far.
  uint64_t StepCount() const { return steps_; }
  /// Bodies and colliders taking part in the simulation now.
  size_t BodyCount() const;
  size_t ColliderCount() const;
  /// Trigger pairs touching now.
  size_t TriggerContactCount() const;

  /// Frame phase 2: one simulation step of `dt` seconds (the world's fixed step), then the
  /// trigger contacts that began or ended.
  void PhysicsStep(World& world, float dt) override;
  /// Frame phase 8: colliders destroyed this frame leave their contacts (ends are delivered)
  /// before their objects are removed.
  void EndFrame(World& world) override;

 private:
  friend class PhysicsBody;
  friend class Collider;
  struct Impl;

  // Called by the components.
  void Register(PhysicsBody& body);
  void Unregister(PhysicsBody& body);
  void Leave(PhysicsBody& body);
  void Register(Collider& collider);
  void Unregister(Collider& collider);
  void Leave(Collider& collider);

  PhysicsSettings settings_;
  uint64_t steps_ = 0;
  std::unique_ptr<Impl> impl_;
};

}  // namespace carvex
