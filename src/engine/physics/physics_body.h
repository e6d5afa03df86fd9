#pragma once
// PhysicsBody: makes its object a rigid body of the physics world. The colliders on the object and
// its children (down to the next body) give it its shape; a body without solid colliders still
// moves under velocity and gravity but touches nothing.
//
// The settings below are plain fields (templates set them before the object is created) and are
// taken up before every physics step. Poses go both ways: code may move the object at any time
// (dynamic bodies are placed there, kinematic bodies move there), and after each step the
// simulation writes the body's pose back to the object.

#include "engine/math/math.h"
#include "engine/scene/component.h"

namespace carvex {

class PhysicsWorld;
struct BodyRecord;

class PhysicsBody : public Component {
 public:
  /// Constraint bits: a frozen axis keeps its coordinate exactly and its velocity reads 0.
  static constexpr int kFreezePositionX = 2;
  static constexpr int kFreezePositionY = 4;
  static constexpr int kFreezePositionZ = 8;
  static constexpr int kFreezeRotationX = 16;
  static constexpr int kFreezeRotationY = 32;
  static constexpr int kFreezeRotationZ = 64;
  static constexpr int kFreezePosition = 14;
  static constexpr int kFreezeRotation = 112;
  static constexpr int kFreezeAll = 126;

  ~PhysicsBody() override;

  float mass = 1.0f;          ///< kg; values that are not positive fall back to 1 with a warning
  float drag = 0.0f;          ///< linear velocity decays as e^(-drag·t), per second
  float angularDrag = 0.05f;  ///< angular velocity decays as e^(-angularDrag·t), per second
  bool useGravity = true;     ///< pulled by the world's gravity
  /// Moved only by code (the object's pose); pushes dynamic bodies but is never pushed.
  bool isKinematic = false;
  /// Sum of the kFreeze* bits. Rotation frozen on all three axes also keeps the object's
  /// rotation exactly as code sets it.
  int constraints = 0;

  /// Linear velocity, m/s (frozen axes read 0). For a kinematic body: its motion over the last
  /// step.
  Vec3 Velocity() const;
  /// Replaces the linear velocity, m/s; frozen axes are dropped. Ignored by kinematic bodies.
  void SetVelocity(const Vec3& velocity);
  /// Angular velocity about the world axes, degrees per second (frozen axes read 0).
  Vec3 AngularVelocity() const;
  void SetAngularVelocity(const Vec3& degreesPerSecond);

  /// Pushes with a force (N) through the next physics step, at the centre of mass.
  void AddForce(const Vec3& force);
  /// Changes the velocity at once by impulse / mass (impulse in N·s).
  void AddImpulse(const Vec3& impulse);

  /// True for the bits of `mask` that are all set in `constraints`.
  bool IsFrozen(int mask) const { return (constraints & mask) == mask; }

 protected:
  // The body simulates between these two; overrides call them.
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  friend class PhysicsWorld;
  friend class Collider;
  /// Enabled, active and not being destroyed: the body simulates.
  bool TakesPart() const { return live_ && IsActiveAndEnabled(); }
  /// `v` with the components of frozen axes (bits `xBit`, `xBit*2`, `xBit*4`) set to exactly 0.
  Vec3 Masked(const Vec3& v, int xBit) const;
  float SafeMass() const;

  Vec3 velocity_{0.0f};         ///< m/s, world axes, as of the last step or set
  Vec3 angularVelocity_{0.0f};  ///< radians per second, world axes
  Vec3 pendingForce_{0.0f};     ///< N, applied through the next step
  PhysicsWorld* physics_ = nullptr;
  BodyRecord* record_ = nullptr;
  bool live_ = false;  ///< between OnEnabled and OnDisabled
};

}  // namespace carvex
