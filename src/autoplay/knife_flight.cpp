#include "autoplay/knife_flight.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/box_collider.h"
#include "engine/physics/physics_body.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "game/gameplay/player_blade.h"
#include "game/gameplay/player_control.h"
#include "game/gameplay/player_knife_handle.h"

namespace autoplay {

using carvex::Quat;
using carvex::Vec3;

namespace {

// What a tap and a bounce throw the knife with (times the knife's force), as the game shows.
constexpr Vec3 kTapLaunch{0.0f, 0.8f, 0.3f};
constexpr Vec3 kBounceLaunch{0.0f, 0.4f, -0.5f};
// The spin: full speed while rising, braking in a window of pitch while falling, and a slow
// restart once it has braked to a standstill.
constexpr float kFullSpeed = 490.0f;
constexpr float kBrakeFrom = 10.0f, kBrakeTo = 105.0f;
constexpr float kBrakeRate = -0.12f, kSteepBrakeFrom = 90.0f, kSteepBrakeRate = -0.17f;
constexpr float kStopBelow = 1.0f, kFullSpeedFrom = 180.0f, kSlowMoveGain = 900.0f;
constexpr float kSlowMoveSeconds = 1.0f;
/// sin 9.8 degrees: pitches with a smaller sine lie below the braking window (10 degrees).
constexpr double kNoBrakeBelowSine = 0.17;
// How far from its root the knife reaches (blade tip, handle end), for the quick reject.
constexpr float kKnifeReach = FlightWorld::kKnifeReach;

// Gives a part's collider box in the root's frame, with its size scaled by the part's scale
// relative to the root. When the part or its collider is absent it returns false and leaves the
// outputs as they were, so KnifeShape keeps its defaults.
template <typename C>
bool BoxOf(const carvex::SceneObject& root, Vec3& center, Quat& rotation, Vec3& half) {
  const C* part = root.GetComponentInChildren<C>(true);
  if (!part) return false;
  const auto* collider = part->GetObject().template GetComponent<carvex::BoxCollider>();
  if (!collider) return false;
  const carvex::ColliderShape shape = collider->Shape();
  collider->PoseIn(root, shape, center, rotation);
  const Vec3 scale = part->GetObject().GetTransform().LossyScale() / root.GetTransform().LossyScale();
  half = 0.5f * glm::abs(shape.size * scale);
  return true;
}

// A cheap test before Overlap: when the centres are further apart on one axis than both reaches
// together, the boxes cannot touch.
bool Near(const Box& b, float boxReach, const Vec3& p) {
  const float reach = boxReach + kKnifeReach;
  const Vec3 d = glm::abs(b.center - p);
  return d.x <= reach && d.y <= reach && d.z <= reach;
}

}  // namespace

Quat TurnX(float x) {
  // carvex::Euler's own arithmetic with Y and Z at 0 (cos 0 is exactly 1, sin 0 exactly 0).
  const double h = static_cast<double>(x) * (3.14159265358979323846 / 360.0);
  const double cx = std::cos(h), sx = std::sin(h);
  const double cy = 1.0, sy = 0.0, cz = 1.0, sz = 0.0;
  const double w = cy * cx * cz + sy * sx * sz;
  const double qx = cy * sx * cz + sy * cx * sz;
  const double qy = sy * cx * cz - cy * sx * sz;
  const double qz = cy * cx * sz - sy * sx * cz;
  return Quat(static_cast<float>(w), static_cast<float>(qx), static_cast<float>(qy), static_cast<float>(qz));
}

namespace {

// The sine of the X Euler angle as carvex::ToEuler reads it (normalised, in double).
double PitchSine(const Quat& qf) {
  double w = qf.w, x = qf.x, y = qf.y, z = qf.z;
  const double n = std::sqrt(w * w + x * x + y * y + z * z);
  if (n <= 0.0) return 0.0;
  w /= n; x /= n; y /= n; z /= n;
  const double m12 = 2.0 * (y * z - w * x);
  return std::clamp(-m12, -1.0, 1.0);
}

// The X Euler angle, 0..360, from its sine, as carvex::ToEuler turns it into degrees.
float PitchDegrees(double sinX) {
  double d = std::asin(sinX) * (180.0 / 3.14159265358979323846);
  if (d < 0.0) d += 360.0;
  if (d >= 360.0) d -= 360.0;
  return static_cast<float>(d);
}

// The pitch reads 0..90 from a positive sine and 270..360 from a negative one: a sine below
// sin 9.8 degrees is under the braking window, and a clearly negative one is past 180 degrees
// either way, so neither needs the arcsine. (A sine just below zero may round to 360 and wrap
// to 0: that one is worked out.)
float PitchFromSine(double sinX) {
  if (sinX >= kNoBrakeBelowSine || (sinX < 0.0 && sinX > -1e-6)) return PitchDegrees(sinX);
  return sinX < 0.0 ? 360.0f : 0.0f;
}

}  // namespace

// The sine is 2 (wx - yz) over the squared length; far enough from the two bounds above, that
// ratio decides without the square root and the divisions.
float SpinPitch(const Quat& q) {
  const double w = q.w, x = q.x, y = q.y, z = q.z;
  const double n2 = w * w + x * x + y * y + z * z;
  const double sine = 2.0 * (w * x - y * z);
  if (sine > 0.0 && sine < 0.16 * n2) return 0.0f;
  if (sine < -1e-5 * n2) return 360.0f;
  return PitchFromSine(PitchSine(q));
}

float PitchOf(const Quat& rotation) { return PitchDegrees(PitchSine(rotation)); }

KnifeFlight::KnifeFlight(const FlightWorld& world, const KnifeShape& shape)
    : world_(world),
      shape_(shape),
      fullTurn_(TurnX(shape.fixedStep * kFullSpeed)),
      bladeRadius_(glm::length(shape.bladeHalf)),
      handleRadius_(glm::length(shape.handleHalf)),
      knifeRadius_(std::max(glm::length(shape.bladeCenter) + bladeRadius_,
                            glm::length(shape.handleCenter) + handleRadius_)),
      sameTurn_(shape.bladeRotation == shape.handleRotation) {}

KnifeShape KnifeShape::Read(const PlayerControl& knife, float fixedStep, float gravityY) {
  KnifeShape shape;
  const carvex::SceneObject& root = knife.GetObject();
  BoxOf<PlayerBlade>(root, shape.bladeCenter, shape.bladeRotation, shape.bladeHalf);
  BoxOf<PlayerKnifeHandle>(root, shape.handleCenter, shape.handleRotation, shape.handleHalf);
  shape.force = knife.force;
  shape.fixedStep = fixedStep;
  shape.gravity = gravityY;
  return shape;
}

FlightState FlightState::Read(const PlayerControl& knife) {
  FlightState s;
  const carvex::Transform& t = knife.GetTransform();
  s.position = t.Position();
  s.rotation = t.Rotation();
  const carvex::PhysicsBody* body = knife.Body();
  s.velocity = body ? body->Velocity() : Vec3(0.0f);
  // A knife without a body cannot move, so it counts as frozen and starts as Stuck.
  s.frozen = !body || body->constraints == PlayerControl::kFrozenConstraints;
  s.rotateSpeed = knife.RotateSpeed();
  s.beforeY = knife.GetBeforeVecter3().y;
  s.knifeState = static_cast<uint8_t>(knife.GetKnifeState());
  // The time already spent in a slow move is not read here, so one in progress starts with its
  // full second.
  s.slowMoveLeft = knife.GetKnifeAction() == PlayerControl::KnifeAction::slowMove ? kSlowMoveSeconds : 0.0f;
  s.end = s.frozen ? FlightEnd::Stuck : FlightEnd::Flying;
  return s;
}

Box KnifeFlight::BladeBox(const Vec3& position, const Quat& rotation) const {
  Box b;
  b.center = position + rotation * shape_.bladeCenter;
  b.axes = glm::mat3_cast(rotation * shape_.bladeRotation);
  b.half = shape_.bladeHalf;
  return b;
}

Box KnifeFlight::HandleBox(const Vec3& position, const Quat& rotation) const {
  Box b;
  b.center = position + rotation * shape_.handleCenter;
  b.axes = glm::mat3_cast(rotation * shape_.handleRotation);
  b.half = shape_.handleHalf;
  return b;
}

// Records what the knife touches now without acting on it. Contacts reacts to new touches alone,
// so a knife resting in a table top does not land there again on its next step.
void KnifeFlight::Settle(FlightState& s) const {
  const Box blade = BladeBox(s.position, s.rotation);
  const Box handle = HandleBox(s.position, s.rotation);
  Box scratch;
  for (uint16_t i : world_.Near(s.position.z)) {
    const Surface& surface = world_.surfaces[i];
    const Box& box = world_.BoxAt(surface, s.steps, scratch);
    if (!Near(box, surface.reach, s.position)) continue;
    s.bladeTouching[i] = Overlap(blade, box);
    s.handleTouching[i] = Overlap(handle, box);
  }
}

void KnifeFlight::Launch(FlightState& s, bool bounce) const {
  s.frozen = false;
  // The launch replaces the old velocity instead of adding to it, so a tap gives the same throw
  // whether the knife rises, falls or stands.
  s.velocity = (bounce ? kBounceLaunch : kTapLaunch) * shape_.force;
  if (bounce) ++s.bounces;
}

void KnifeFlight::Tap(FlightState& s) const {
  if (s.end == FlightEnd::Win || s.end == FlightEnd::Dead) return;
  // Below the fall limit a tap does nothing; the next Step ends the flight as Dead.
  if (s.position.y < kFallLimit) return;
  Launch(s, false);
  s.end = FlightEnd::Flying;
  // A new tap forgets the combo marks, so the first and last targets must both be cut with no tap
  // between them.
  s.comboFirst = s.comboLast = false;
  ++s.taps;
}

void KnifeFlight::Spin(FlightState& s) const {
  const float dt = shape_.fixedStep;
  const float y = s.position.y;
  // The turn of this step about the knife's own X axis (the full-speed one is worked out once).
  auto turn = [&] { s.rotation = s.rotation * (s.rotateSpeed == kFullSpeed ? fullTurn_ : TurnX(dt * s.rotateSpeed)); };
  if (y > s.beforeY) {
    s.knifeState = 1;
    s.rotateSpeed = kFullSpeed;
    turn();
  } else if (y < s.beforeY) {
    if (s.knifeState == 1) s.knifeState = 2;
    const float p = SpinPitch(s.rotation);
    if (p > kBrakeFrom && p <= kBrakeTo) {
      if (s.rotateSpeed > 0.0f) {
        s.rotateSpeed += s.rotateSpeed * (p * kBrakeRate) * dt;
        if (p > kSteepBrakeFrom) s.rotateSpeed += s.rotateSpeed * (p * kSteepBrakeRate) * dt;
        if (s.rotateSpeed < kStopBelow) s.rotateSpeed = 0.0f;
      } else if (s.rotateSpeed == 0.0f && s.slowMoveLeft <= 0.0f) {
        s.slowMoveLeft = kSlowMoveSeconds;
        s.rotateSpeed = 1.0f;
      }
    } else if (p >= kFullSpeedFrom) {
      s.rotateSpeed = kFullSpeed;
    }
    turn();
  }
  if (s.slowMoveLeft > 0.0f) {
    s.rotateSpeed += dt * kSlowMoveGain;
    s.slowMoveLeft -= dt;
    if (s.slowMoveLeft < 1e-4f) s.slowMoveLeft = 0.0f;
  }
  s.beforeY = y;
}

void KnifeFlight::Step(FlightState& s) const {
  // Steps are counted even after the flight has ended, because BoxAt uses this number to place
  // turning surfaces.
  ++s.steps;
  if (s.end == FlightEnd::Win || s.end == FlightEnd::Dead) return;
  if (s.position.y < kFallLimit) {
    s.frozen = true;
    s.end = FlightEnd::Dead;
    return;
  }
  Spin(s);
  if (!s.frozen) {
    // Velocity changes before position, so this step's gravity already counts in this step's move.
    s.velocity.y += shape_.gravity * shape_.fixedStep;
    s.velocity.x = 0.0f;
    s.position += s.velocity * shape_.fixedStep;
  }
  Contacts(s);
}

void KnifeFlight::Contacts(FlightState& s) const {
  // The parts' boxes as BladeBox and HandleBox make them; their axes only once a box is close
  // enough to need the full test (one matrix for both when the parts sit the same way).
  // A box the sphere round the whole knife stays outside of needs neither part's box.
  Box blade, handle;
  bool centers = false, axes = false;
  auto parts = [&] {
    if (centers) return;
    blade.center = s.position + s.rotation * shape_.bladeCenter;
    blade.half = shape_.bladeHalf;
    handle.center = s.position + s.rotation * shape_.handleCenter;
    handle.half = shape_.handleHalf;
    centers = true;
  };
  auto overlaps = [&](Box& part, const Box& box) {
    if (!axes) {
      blade.axes = glm::mat3_cast(s.rotation * shape_.bladeRotation);
      handle.axes = sameTurn_ ? blade.axes : glm::mat3_cast(s.rotation * shape_.handleRotation);
      axes = true;
    }
    return Overlap(part, box);
  };
  if (!s.nearFinish && world_.finishZ - s.position.z < FlightWorld::kCoinReach) s.nearFinish = true;
  bool stop = false, bounce = false;
  // In the order the level was read: the blade's new contact with a box, then the handle's (a cut
  // target is gone for the handle; nothing else the blade does changes what the handle meets).
  Box scratch;
  for (uint16_t i : world_.Near(s.position.z)) {
    if (s.cut[i]) continue;
    const Surface& surface = world_.surfaces[i];
    const Box& box = surface.rotator < 0 ? surface.box : world_.BoxAt(surface, s.steps, scratch);
    const bool near = Near(box, surface.reach, s.position) && !SphereOutside(s.position, knifeRadius_, box);
    if (near) parts();
    const bool now = near && !SphereOutside(blade.center, bladeRadius_, box) && overlaps(blade, box);
    const bool began = now && !s.bladeTouching[i];
    s.bladeTouching[i] = now;
    if (began) {
      switch (surface.kind) {
        case SurfaceKind::Target: {
          s.cut[i] = true;
          s.bladeTouching[i] = s.handleTouching[i] = false;
          ++s.cuts;
          if (surface.comboFirst) s.comboFirst = true;
          if (surface.comboLast) s.comboLast = true;
          if (s.comboFirst && s.comboLast) ++s.perfect;
          if (s.nearFinish) ++s.coins;
          break;
        }
        case SurfaceKind::SafeSpot:
          stop = true;
          if (s.end == FlightEnd::Flying) s.end = FlightEnd::Stuck;
          break;
        case SurfaceKind::Finish:
          stop = true;
          if (s.end != FlightEnd::Dead) s.end = FlightEnd::Win;
          break;
        case SurfaceKind::Ground:
          stop = true;
          if (s.end != FlightEnd::Win) s.end = FlightEnd::Dead;
          break;
      }
      if (s.cut[i]) continue;
    }
    const bool handleNow = near && !SphereOutside(handle.center, handleRadius_, box) && overlaps(handle, box);
    const bool handleBegan = handleNow && !s.handleTouching[i];
    s.handleTouching[i] = handleNow;
    if (handleBegan && surface.kind != SurfaceKind::Ground) bounce = true;
  }
  if (stop) s.frozen = true;
  if (bounce && s.end != FlightEnd::Win && s.end != FlightEnd::Dead) {
    // The handle throws the knife back even when the blade stuck in the same step.
    Launch(s, true);
    s.end = FlightEnd::Flying;
  }
}

}  // namespace autoplay
