/*
 * Works out world poses on demand by recursing from local position, rotation and scale up through
 * the parents. No world value is cached, so moving a parent shows in its children at the next
 * read, yet leaves their version counters unchanged. World setters convert into the parent's space
 * and then use the local setters, which bump the counter.
 */
#include "engine/scene/transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/scene_object.h"

namespace carvex {

Transform* Transform::Parent() const {
  SceneObject* p = owner_->Parent();
  return p ? &p->GetTransform() : nullptr;
}

Vec3 Transform::Position() const {
  const Transform* p = Parent();
  return p ? p->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(const Vec3& world) {
  const Transform* p = Parent();
  SetLocalPosition(p ? p->InverseTransformPoint(world) : world);
}

Quat Transform::Rotation() const {
  const Transform* p = Parent();
  return p ? glm::normalize(p->Rotation() * localRotation_) : localRotation_;
}

void Transform::SetRotation(const Quat& world) {
  const Transform* p = Parent();
  // Solves parent * local = world for local, so the inverse must stand on the left.
  SetLocalRotation(p ? glm::inverse(p->Rotation()) * world : world);
}

Vec3 Transform::LossyScale() const {
  const Transform* p = Parent();
  return p ? p->LossyScale() * localScale_ : localScale_;
}

void Transform::SetLocalPose(const Vec3& position, const Quat& rotation, const Vec3& scale) {
  localPosition_ = position;
  localRotation_ = glm::normalize(rotation);
  localScale_ = scale;
  // One bump covers all three values.
  Touch();
}

void Transform::Rotate(const Vec3& eulerDegrees, Space space) {
  Quat turn = Euler(eulerDegrees);
  // Multiplying on the right turns about the object's own axes, on the left about the world axes.
  if (space == Space::Self) SetLocalRotation(localRotation_ * turn);
  else SetRotation(turn * Rotation());
}

void Transform::Rotate(const Vec3& axis, float degrees, Space space) {
  Quat turn = AngleAxis(degrees, axis);
  if (space == Space::Self) SetLocalRotation(localRotation_ * turn);
  else SetRotation(turn * Rotation());
}

void Transform::Translate(const Vec3& delta, Space space) {
  // The delta is rotated but not scaled, so length 1 moves one world unit even under a scaled
  // parent.
  if (space == Space::Self) SetPosition(Position() + Rotation() * delta);
  else SetPosition(Position() + delta);
}

Mat4 Transform::LocalMatrix() const {
  Mat4 m = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_);
  return glm::scale(m, localScale_);
}

Mat4 Transform::LocalToWorld() const {
  const Transform* p = Parent();
  return p ? p->LocalToWorld() * LocalMatrix() : LocalMatrix();
}

Mat4 Transform::WorldToLocal() const { return glm::inverse(LocalToWorld()); }

Vec3 Transform::TransformPoint(const Vec3& local) const {
  // Scale, rotate, translate, then the same for each parent (no matrix inverse needed).
  Vec3 p = localPosition_ + localRotation_ * (localScale_ * local);
  const Transform* parent = Parent();
  return parent ? parent->TransformPoint(p) : p;
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
  const Transform* parent = Parent();
  // Undoes the outermost parent first. For a root at (1,0,0), unrotated with scale 2, world
  // (5,0,0) becomes (4,0,0), then (2,0,0).
  Vec3 p = parent ? parent->InverseTransformPoint(world) : world;
  Vec3 unrotated = glm::inverse(localRotation_) * (p - localPosition_);
  // An axis flattened by zero scale yields 0 instead of infinity or NaN.
  auto safeDiv = [](float a, float s) { return s != 0.0f ? a / s : 0.0f; };
  return Vec3(safeDiv(unrotated.x, localScale_.x), safeDiv(unrotated.y, localScale_.y),
              safeDiv(unrotated.z, localScale_.z));
}

Vec3 Transform::InverseTransformDirection(const Vec3& world) const {
  return glm::inverse(Rotation()) * world;
}

}  // namespace carvex
