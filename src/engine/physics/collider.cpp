/*
 * Ties a collider to its physics world and works out where its shape lies. Enabling registers it
 * if it is not yet registered, disabling only makes it leave, and the destructor ends any
 * registration still held.
 */
#include "engine/physics/collider.h"

#include "engine/physics/physics_body.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"

namespace carvex {

Collider::~Collider() {
  if (physics_) physics_->Unregister(*this);
}

void Collider::OnEnabled() {
  live_ = true;
  if (!physics_) {
    if (PhysicsWorld* physics = PhysicsWorld::Get(GetWorld())) physics->Register(*this);
  }
}

void Collider::OnDisabled() {
  live_ = false;
  if (physics_) physics_->Leave(*this);
}

void Collider::WorldPose(const ColliderShape& shape, Vec3& center, Quat& rotation) const {
  const Transform& t = GetTransform();
  center = t.TransformPoint(shape.center);
  rotation = t.Rotation();
}

void Collider::PoseIn(const SceneObject& bodyObject, const ColliderShape& shape, Vec3& center,
                      Quat& rotation) const {
  Vec3 p = shape.center;
  Quat q = QuatIdentity();
  // Stops before bodyObject, whose own pose must stay out of the result. With centre x 1, an
  // unrotated child at x 3 scaled by 2 gives 3 + 2 * 1 = 5.
  for (const SceneObject* o = &GetObject(); o && o != &bodyObject; o = o->Parent()) {
    const Transform& t = o->GetTransform();
    p = t.LocalPosition() + t.LocalRotation() * (t.LocalScale() * p);
    q = t.LocalRotation() * q;
  }
  // The body's frame carries no scale: its own (world) scale applies along its axes.
  center = bodyObject.GetTransform().LossyScale() * p;
  rotation = q;
}

PhysicsBody* Collider::AttachedBody() const {
  for (const SceneObject* o = &GetObject(); o; o = o->Parent()) {
    PhysicsBody* body = o->GetComponent<PhysicsBody>();
    // A body that takes no part is passed over, so one further up can still be found.
    if (body && body->TakesPart()) return body;
  }
  return nullptr;
}

}  // namespace carvex
