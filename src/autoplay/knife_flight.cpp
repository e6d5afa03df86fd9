/*
 * Predicts the knife's flight one physics step at a time against the boxes of a FlightWorld. Step
 * turns the knife by its last change of height, moves it under gravity, then lets Contacts turn
 * new touches into cuts, a landing, a bounce or an end; Tap launches it between steps. Win and
 * Dead are final, while Stuck lasts until the next launch. All that changes during a flight lives
 * in the FlightState, so a caller can copy one and try different taps from the same moment.
 */
#include "autoplay/knife_flight.h"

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

float PitchOf(const Quat& rotation) { return carvex::ToEuler(rotation).x; }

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

// Compares the height with that of the step before, so it must run before the move and works on
// the previous step's motion. At equal heights, as when the knife stands still, it does not turn,
// but a slow move still runs on.
void KnifeFlight::Spin(FlightState& s) const {
  const float dt = shape_.fixedStep;
  const float y = s.position.y;
  auto turn = [&] { s.rotation = s.rotation * carvex::Euler(dt * s.rotateSpeed, 0.0f, 0.0f); };
  if (y > s.beforeY) {
    s.knifeState = 1;
    s.rotateSpeed = kFullSpeed;
    turn();
  } else if (y < s.beforeY) {
    if (s.knifeState == 1) s.knifeState = 2;
    const float p = PitchOf(s.rotation);
    // Pitches outside this window and below kFullSpeedFrom leave the speed as it is: at 140
    // degrees the knife keeps turning at its current rate.
    if (p > kBrakeFrom && p <= kBrakeTo) {
      if (s.rotateSpeed > 0.0f) {
        // The brake is proportional to speed and pitch: at 490, pitch 50 and a step of 0.02 s the
        // change is 490 * -6 * 0.02 = -58.8, leaving 431.2.
        s.rotateSpeed += s.rotateSpeed * (p * kBrakeRate) * dt;
        // The steep brake works on the speed already reduced by the line above, so the two factors
        // multiply.
        if (p > kSteepBrakeFrom) s.rotateSpeed += s.rotateSpeed * (p * kSteepBrakeRate) * dt;
        if (s.rotateSpeed < kStopBelow) s.rotateSpeed = 0.0f;
      } else if (s.rotateSpeed == 0.0f && s.slowMoveLeft <= 0.0f) {
        s.slowMoveLeft = kSlowMoveSeconds;
        // The standstill lasts until the step after the one that set the speed to 0. This step
        // turns at 1, and the gain below is felt from the next one.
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
    // Repeated subtraction leaves a rounding remainder; cutting it to 0 prevents one extra step of
    // gain.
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
  const Box blade = BladeBox(s.position, s.rotation);
  const Box handle = HandleBox(s.position, s.rotation);
  // Once set, the mark stays, and it is set before the cuts are handled so that targets cut in
  // this same step pay their coin.
  if (!s.nearFinish && world_.finishZ - s.position.z < FlightWorld::kCoinReach) s.nearFinish = true;
  bool stop = false, bounce = false;
  const std::vector<uint16_t>& near = world_.Near(s.position.z);
  // The blade's new contacts first, then the handle's, each in the order the level was read.
  Box scratch;
  for (uint16_t i : near) {
    if (s.cut[i]) continue;
    const Surface& surface = world_.surfaces[i];
    const Box& box = world_.BoxAt(surface, s.steps, scratch);
    const bool now = Near(box, surface.reach, s.position) && Overlap(blade, box);
    const bool began = now && !s.bladeTouching[i];
    s.bladeTouching[i] = now;
    if (!began) continue;
    switch (surface.kind) {
      case SurfaceKind::Target: {
        s.cut[i] = true;
        // A cut target is out of play: both loops skip it from here on, so the handle cannot
        // bounce off it, even in this step.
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
        // Just a flying knife becomes Stuck, so a Win or Dead reached earlier in this loop is
        // kept. Between finish and ground, the one met first in reading order decides.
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
  }
  // The handle is checked after the blade, so it sees the cuts and the ending the blade has just
  // caused.
  for (uint16_t i : near) {
    if (s.cut[i]) continue;
    const Surface& surface = world_.surfaces[i];
    const Box& box = world_.BoxAt(surface, s.steps, scratch);
    const bool now = Near(box, surface.reach, s.position) && Overlap(handle, box);
    const bool began = now && !s.handleTouching[i];
    s.handleTouching[i] = now;
    // The handle does not bounce off the death ground; only the blade's touch there ends the
    // flight.
    if (began && surface.kind != SurfaceKind::Ground) bounce = true;
  }
  // Freezing leaves the velocity untouched, which does no harm as Launch overwrites it before the
  // knife moves again.
  if (stop) s.frozen = true;
  if (bounce && s.end != FlightEnd::Win && s.end != FlightEnd::Dead) {
    // The handle throws the knife back even when the blade stuck in the same step.
    Launch(s, true);
    s.end = FlightEnd::Flying;
  }
}

}  // namespace autoplay
