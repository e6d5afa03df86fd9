#pragma once
// Position, rotation and scale of a scene object, local to its parent and in the world.
// Rotations follow the engine convention in engine/math/math.h; Euler angles are degrees.

#include <cstdint>

#include "engine/math/math.h"

namespace carvex {

class SceneObject;

/// Which axes Rotate and Translate use.
enum class Space { Self, World };

class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& Object() const { return *owner_; }
  /// The parent's transform, or nullptr for a root object.
  Transform* Parent() const;

  // Local pose (relative to the parent).
  const Vec3& LocalPosition() const { return localPosition_; }
  void SetLocalPosition(const Vec3& p) { localPosition_ = p; Touch(); }
  const Quat& LocalRotation() const { return localRotation_; }
  void SetLocalRotation(const Quat& q) { localRotation_ = glm::normalize(q); Touch(); }
  Vec3 LocalEulerAngles() const { return ToEuler(localRotation_); }
  void SetLocalEulerAngles(const Vec3& e) { SetLocalRotation(Euler(e)); }
  const Vec3& LocalScale() const { return localScale_; }
  void SetLocalScale(const Vec3& s) { localScale_ = s; Touch(); }

  // World pose.
  Vec3 Position() const;
  void SetPosition(const Vec3& p);
  Quat Rotation() const;
  void SetRotation(const Quat& q);
  Vec3 EulerAngles() const { return ToEuler(Rotation()); }
  void SetEulerAngles(const Vec3& e) { SetRotation(Euler(e)); }
  /// World scale as the product of the scales up the hierarchy (ignores skew).
  Vec3 LossyScale() const;
  /// Sets the whole local pose at once.
  void SetLocalPose(const Vec3& position, const Quat& rotation, const Vec3& scale);

  /// Turns about the object's own axes (`Space::Self`) or the world axes.
  void Rotate(const Vec3& eulerDegrees, Space space = Space::Self);
  /// Turns by `degrees` about an axis given in the object's own space or in world space.
  void Rotate(const Vec3& axis, float degrees, Space space = Space::Self);
  /// Moves by `delta` along the object's own axes (`Space::Self`) or the world axes.
  void Translate(const Vec3& delta, Space space = Space::Self);

  Vec3 Forward() const { return Rotation() * Vec3(0, 0, 1); }
  Vec3 Up() const { return Rotation() * Vec3(0, 1, 0); }
  Vec3 Right() const { return Rotation() * Vec3(1, 0, 0); }

  Mat4 LocalMatrix() const;
  Mat4 LocalToWorld() const;
  Mat4 WorldToLocal() const;
  Vec3 TransformPoint(const Vec3& local) const;
  Vec3 InverseTransformPoint(const Vec3& world) const;
  Vec3 TransformDirection(const Vec3& local) const { return Rotation() * local; }
  Vec3 InverseTransformDirection(const Vec3& world) const;

  /// Counts changes to this transform's local pose; systems that mirror the pose (physics,
  /// rendering) compare it to notice moves made by code.
  uint32_t Version() const { return version_; }

 private:
  void Touch() { ++version_; }

  SceneObject* owner_;
  Vec3 localPosition_{0.0f};
  Quat localRotation_ = QuatIdentity();
  Vec3 localScale_{1.0f};
  uint32_t version_ = 0;
};

}  // namespace carvex
