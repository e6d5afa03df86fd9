#pragma once
// Collider: the shape of a scene object for the physics world. A collider belongs to the nearest
// PhysicsBody on its own object or a parent (it moves with that body); one without a body is
// static. A trigger collider does not collide: it reports contacts with solid colliders instead.

#include "engine/math/math.h"
#include "engine/scene/component.h"

namespace carvex {

class PhysicsBody;
class PhysicsWorld;
struct ColliderRecord;

/// What a collider looks like to the physics world, in its object's local space (metres).
struct ColliderShape {
  enum class Kind { Box };
  Kind kind = Kind::Box;
  Vec3 center{0.0f};  ///< centre of the shape
  Vec3 size{1.0f};    ///< edge lengths of the box
};

class Collider : public Component {
 public:
  ~Collider() override;

  /// A trigger reports OnTriggerBegin/OnTriggerEnd with the solid colliders it touches and
  /// never pushes anything. Changes are taken up before the next physics step.
  bool isTrigger = false;

  bool IsTrigger() const { return isTrigger; }
  /// The body this collider moves with (the nearest active one on its object or a parent), or
  /// nullptr when it is static.
  PhysicsBody* AttachedBody() const;

  /// The current shape in the object's local space.
  virtual ColliderShape Shape() const = 0;

  /// Where `shape` is in the world: its centre (metres) and rotation.
  void WorldPose(const ColliderShape& shape, Vec3& center, Quat& rotation) const;
  /// Where `shape` is in the unscaled frame of `bodyObject` (this object or an ancestor),
  /// composed from local poses only, so it reads the same bits while nothing in between moves.
  void PoseIn(const SceneObject& bodyObject, const ColliderShape& shape, Vec3& center,
              Quat& rotation) const;

 protected:
  // A collider takes part in contacts while it is enabled and its object active; leaving (a
  // disable, a deactivation) takes it out of every contact at once. Overrides call these.
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* physics_ = nullptr;  ///< the world this collider is registered with
  ColliderRecord* record_ = nullptr; ///< that world's bookkeeping for it
  bool live_ = false;                ///< between OnEnabled and OnDisabled
};

}  // namespace carvex
