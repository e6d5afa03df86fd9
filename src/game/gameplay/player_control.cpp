/*
 * Moves the knife by physics but turns it by hand: launches and stops go through the body's
 * velocity and constraints, while the spin is written straight to the transform. Each physics step
 * compares the height with the one stored at the end of the step before to tell rising, falling
 * and resting apart, and picks the spin speed from that and the pitch. Taps and handle bounces
 * both end in Jump, which also restarts the fall timer. The tap subscription made on the first
 * frame lasts until Close is called.
 */
#include "game/gameplay/player_control.h"

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/physics/physics_body.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/serial/fields.h"
#include "framework/event/event_handler.h"
#include "framework/event/event_pool.h"
#include "game/frame/game_entry.h"
#include "game/frame/sound_extension.h"
#include "game/gameplay/game_mgr.h"
#include "game/progress/game_events.h"
#include "game/progress/player_service.h"

namespace {

// Launch directions, scaled by `force`: a tap goes up and forward, a bounce up and back.
constexpr carvex::Vec3 kTapLaunch{0.0f, 0.8f, 0.3f};
// With `force` at 8 a tap launches at (0, 6.4, 2.4) and a bounce at (0, 3.2, -4).
constexpr carvex::Vec3 kBounceLaunch{0.0f, 0.4f, -0.5f};

// The start pose a level build puts the knife back to.
constexpr carvex::Vec3 kResetPosition{0.0f, -3.77f, 0.0f};
constexpr carvex::Vec3 kResetEuler{197.0f, 0.0f, 0.0f};

// Falling spin law: the braking window of the pitch, degrees, and the braking rates per degree
// of pitch per second; the slow restart's gain, degrees per second per second.
constexpr float kBrakeFrom = 10.0f;   // exclusive
constexpr float kBrakeTo = 105.0f;    // inclusive
// At 50 degrees the rate is -6 per second, so a step of 0.02 s takes 12 % off the speed: 490
// becomes 431.2.
constexpr float kBrakeRate = -0.12f;
constexpr float kSteepBrakeFrom = 90.0f;
// Applied on top of the first brake, not instead of it.
constexpr float kSteepBrakeRate = -0.17f;
// Proportional braking alone would only creep towards zero; this cut-off gives the exact 0 that
// the restart tests for.
constexpr float kStopBelow = 1.0f;    // degrees per second
constexpr float kFullSpeedFrom = 180.0f;
// Works against the brakes: at 50 degrees the speed settles towards 900 / 6 = 150.
constexpr float kSlowMoveGain = 900.0f;
constexpr double kSlowMoveSeconds = 1.0;
constexpr double kRollSeconds = 0.1;

// A forced roll high up in a long fall is switched off; only the note remains.
constexpr float kRollHeight = 27.0f;
constexpr float kRollAfterSeconds = 1.4f;

}  // namespace

void PlayerControl::DescribeFields(carvex::Fields<PlayerControl>& f) {
  f.Field("rb", &PlayerControl::rb);
  f.Field("force", &PlayerControl::force);
  f.Field("isFire", &PlayerControl::isFire);
  f.Field("rollActionTime", &PlayerControl::rollActionTime);
  f.Field("_knifeState", &PlayerControl::_knifeState);
  f.Field("_knifeAction", &PlayerControl::_knifeAction);
  f.Field("BeforeVecter3", &PlayerControl::BeforeVecter3);
  f.Field("rotateSpeed", &PlayerControl::rotateSpeed);
  f.Field("KinfesParent", &PlayerControl::KinfesParent);
  f.Field("EffectObjs", &PlayerControl::EffectObjs);
}

void PlayerControl::OnFirstFrame() {
  if (!rb) {
    if (auto* own = GetComponent<carvex::PhysicsBody>()) {
      carvex::Log::Warning(carvex::Str("PlayerControl: rb is not set on '", Name(),
                                       "'; using the physics body of that object"));
      rb.Reset(own);
    } else {
      carvex::Log::Error(carvex::Str("PlayerControl: rb is not set on '", Name(),
                                     "' and it has no physics body; the knife cannot fly"));
    }
  }
  carvex::EventPool* events = Kestrel::GameEntry::Event();
  if (!events) {
    carvex::Log::Error("PlayerControl: no event pool; jump taps will not reach the knife");
    return;
  }
  subscribed_ = events->Subscribe(KS::JumpClickDownEventArgs::EventId,
                                  carvex::EventHandler(this, &PlayerControl::OnJumpClickDownEventArgs));
}

// A second call does nothing, and the flag is cleared even when the event pool is already gone.
void PlayerControl::Close() {
  if (!subscribed_) return;
  if (carvex::EventPool* events = Kestrel::GameEntry::Event()) {
    events->Unsubscribe(KS::JumpClickDownEventArgs::EventId,
                        carvex::EventHandler(this, &PlayerControl::OnJumpClickDownEventArgs));
  }
  subscribed_ = false;
}

void PlayerControl::OnJumpClickDownEventArgs(carvex::Object* sender, const carvex::EventArgs& e) {
  (void)sender;
  (void)e;
  // Refused taps leave the combo flags alone; so does a bounce, which calls Jump directly.
  if (IsGameStop()) return;
  Jump(false);
  PlayerService& service = PlayerService::Instance();
  service.IsPerfectComboFirst = false;
  service.IsPerfectComboLast = false;
}

// Without a GameMgr the state reads None, which does not count as stopped, so the knife still
// flies. The error is logged once because this runs every physics step.
GameState PlayerControl::CurrentGameState() {
  if (GameMgr* mgr = GameMgr::Instance()) return mgr->_GameState;
  if (!reportedNoGameMgr_) {
    carvex::Log::Error("PlayerControl: the scene has no GameMgr; the game state reads None");
    reportedNoGameMgr_ = true;
  }
  return GameState::None;
}

// Not a pure query: below the limit it also freezes the knife, before the game state is looked at.
// A won or lost game returns true without freezing anything here.
bool PlayerControl::IsGameStop() {
  if (GetTransform().Position().y < kFallLimit) {
    StopKnife();
    return true;
  }
  const GameState state = CurrentGameState();
  return state == GameState::Win || state == GameState::Lose;
}

void PlayerControl::Jump(bool isBoundingBack) {
  rollActionTime = 0.0f;
  // Constraints are released before the velocity is set, since a stuck knife has its position
  // frozen on all axes.
  MoveKnife();
  const carvex::Vec3 velocity = (isBoundingBack ? kBounceLaunch : kTapLaunch) * force;
  if (carvex::PhysicsBody* body = rb.Get()) {
    // The velocity is replaced, not added to, so a tap during a fall gives the same launch as one
    // from rest.
    body->SetVelocity(velocity);
  } else {
    carvex::Log::Error(carvex::Str("PlayerControl: '", Name(), "' has no physics body to launch"));
  }
  Kestrel::Audio::SoundExtension::PlaySound(Kestrel::GameEntry::Sound(),
                                            isBoundingBack ? "Earth Punch 3" : "Dagger Swing 3");
  if (carvex::Trace::Enabled()) {
    carvex::Trace::Emit("jump", {{"bounce", isBoundingBack},
                                 {"velocity", {velocity.x, velocity.y, velocity.z}}});
  }
}

void PlayerControl::StopKnife() {
  // The spin ends as a consequence: once the height stops changing, OnPhysicsStep no longer turns
  // the knife.
  if (carvex::PhysicsBody* body = rb.Get()) body->constraints = kFrozenConstraints;
}

void PlayerControl::MoveKnife() {
  if (carvex::PhysicsBody* body = rb.Get()) body->constraints = kMovingConstraints;
}

void PlayerControl::BoundBack() { Jump(true); }

void PlayerControl::ResetPlayer() {
  // Stays frozen until the next Jump; the start height lies above kFallLimit, so taps are accepted
  // again.
  StopKnife();
  GetTransform().SetPosition(kResetPosition);
  GetTransform().SetEulerAngles(kResetEuler);
}

void PlayerControl::ReFreshlayerKnife(int32_t chosenId) {
  carvex::Log::Info("场景显示玩家选择武器");
  carvex::SceneObject* models = KinfesParent.Get();
  if (!models) {
    carvex::Log::Warning(carvex::Str("PlayerControl: KinfesParent is not set on '", Name(),
                                     "'; no skin model to show"));
    return;
  }
  // Ids count from 1, so id 2 shows child 1. The 64-bit arithmetic keeps the subtraction from
  // overflowing for the lowest id.
  for (size_t i = 0; i < models->ChildCount(); ++i)
    models->Child(i)->SetActive(static_cast<int64_t>(i) == static_cast<int64_t>(chosenId) - 1);
}

// Levels count from 0, unlike skin ids; unset list entries are skipped.
void PlayerControl::SetEffectBlade(int32_t SetLevel) {
  for (size_t i = 0; i < EffectObjs.size(); ++i)
    if (carvex::SceneObject* effect = EffectObjs[i].Get())
      effect->SetActive(static_cast<int64_t>(i) == SetLevel);
}

float PlayerControl::Pitch() const { return GetTransform().EulerAngles().x; }

void PlayerControl::Turn(float dt) {
  GetTransform().Rotate(carvex::Vec3(dt * rotateSpeed, 0.0f, 0.0f), carvex::Space::Self);
}

// The order matters: the speed is chosen first, the turn uses it, and the slow restart's gain is
// added last, so it counts from the next step on.
void PlayerControl::OnPhysicsStep(float dt) {
  if (IsGameStop()) return;
  carvex::Transform& transform = GetTransform();
  const float y = transform.Position().y;
  if (y >= kRollHeight && rollActionTime >= kRollAfterSeconds)
    carvex::Log::Info("空中强制翻滚暂时屏蔽");

  if (y > BeforeVecter3.y) {
    _knifeState = KnifeState::up;
    rotateSpeed = speedNormal;
    Turn(dt);
  } else if (y < BeforeVecter3.y) {
    // A fall that follows no rise, as before the first launch, leaves the state as it is.
    if (_knifeState == KnifeState::up) _knifeState = KnifeState::down;
    rollActionTime += dt;
    if (_knifeAction == KnifeAction::roll) {
      rotateSpeed = speedNormal;
    } else {
      const float p = Pitch();
      // Pitches up to 10 degrees, and those between 105 and 180, match neither branch and keep the
      // current speed.
      if (p > kBrakeFrom && p <= kBrakeTo) {
        if (rotateSpeed > 0.0f) {
          rotateSpeed += rotateSpeed * (p * kBrakeRate) * dt;
          // The pitch has not changed since it was read (the knife has not turned yet).
          if (p > kSteepBrakeFrom) rotateSpeed += rotateSpeed * (p * kSteepBrakeRate) * dt;
          if (rotateSpeed < kStopBelow) rotateSpeed = 0.0f;
        } else if (rotateSpeed == 0.0f) {
          carvex::Log::Info("速度小于1拉");
          // Lets only one restart run at a time. With a step of 0.02 s the speed goes from 0 to 1,
          // and the gain below lifts it to 19 before the next step brakes it again.
          if (_knifeAction == KnifeAction::none) {
            _knifeAction = KnifeAction::slowMove;
            rotateSpeed = 1.0f;
            StartRoutine(IESlowMove());
          }
        }
        // A negative speed is left as it is.
      } else if (p >= kFullSpeedFrom) {
        rotateSpeed = speedNormal;
      }
    }
    Turn(dt);
  }
  // Level (same height as the step before): a knife resting on a spot does not turn.

  if (_knifeAction == KnifeAction::slowMove) rotateSpeed += dt * kSlowMoveGain;
  BeforeVecter3 = transform.Position();
}

// Only a timer: the speed itself grows in OnPhysicsStep while the action is slowMove. Afterwards
// the speed stays where it got to, and a new stop can start another restart.
carvex::Routine PlayerControl::IESlowMove() {
  carvex::Log::Info("IESlowMove:");
  co_await carvex::Wait(kSlowMoveSeconds);
  _knifeAction = KnifeAction::none;
}

carvex::Routine PlayerControl::IEActionRoll() {
  // Gives way to any action in progress. While the roll lasts, a falling knife skips the braking.
  if (_knifeAction != KnifeAction::none) co_return;
  _knifeAction = KnifeAction::roll;
  co_await carvex::Wait(kRollSeconds);
  _knifeAction = KnifeAction::none;
}
