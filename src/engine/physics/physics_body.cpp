/*
 * Holds a body's velocities, pending force and registration between physics steps. Setters only
 * write fields here; PhysicsWorld hands them to Bullet before a step and overwrites the velocities
 * after it. Angular velocity is stored in radians and exposed in degrees.
 */
#include "engine/physics/physics_body.h"

#include <cmath>

#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"

namespace carvex {

PhysicsBody::~PhysicsBody() {
  if (physics_) physics_->Unregister(*this);
}

void PhysicsBody::OnEnabled() {
  live_ = true;
  if (!physics_) {
    // With no PhysicsWorld yet the body stays unregistered until Adopt finds it at the first step.
    if (PhysicsWorld* physics = PhysicsWorld::Get(GetWorld())) physics->Register(*this);
  }
}

void PhysicsBody::OnDisabled() {
  live_ = false;
  // Leave keeps the record, so enabling again needs no new Register.
  if (physics_) physics_->Leave(*this);
}

Vec3 PhysicsBody::Masked(const Vec3& v, int xBit) const {
  Vec3 out = v;
  // With xBit 16 and i = 1 the tested bit is 32, kFreezeRotationY.
  for (int i = 0; i < 3; ++i)
    if (constraints & (xBit << i)) out[i] = 0.0f;
  return out;
}

float PhysicsBody::SafeMass() const { return std::isfinite(mass) && mass > 0.0f ? mass : 1.0f; }

Vec3 PhysicsBody::Velocity() const { return Masked(velocity_, kFreezePositionX); }

void PhysicsBody::SetVelocity(const Vec3& velocity) {
  velocity_ = Masked(velocity, kFreezePositionX);
}

Vec3 PhysicsBody::AngularVelocity() const {
  return Masked(angularVelocity_ * kRad2Deg, kFreezeRotationX);
}

void PhysicsBody::SetAngularVelocity(const Vec3& degreesPerSecond) {
  angularVelocity_ = Masked(degreesPerSecond * kDeg2Rad, kFreezeRotationX);
}

void PhysicsBody::AddForce(const Vec3& force) { pendingForce_ += force; }

void PhysicsBody::AddImpulse(const Vec3& impulse) {
  if (isKinematic) return;
  velocity_ = Masked(velocity_ + impulse / SafeMass(), kFreezePositionX);
}

}  // namespace carvex
