#pragma once
// PlayerControl: the knife. A jump tap launches it up and forward; the handle's contacts bounce it
// up and back; the blade's contacts freeze it. It turns itself about the world X axis every
// physics step (its body never turns it): full speed while rising, braking and slowly restarting
// while falling. It also shows the chosen skin model and the blade effect of the combo level.
//
// The knife flies in the world Y–Z plane (+Y up, +Z forward along the tables).

#include <cstdint>
#include <vector>

#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/routine.h"
#include "engine/tween/tween.h"
#include "game/gameplay/game_state.h"

namespace carvex {
class EventArgs;
class Object;
class PhysicsBody;
template <typename C>
class Fields;
}  // namespace carvex

class PlayerControl : public carvex::Component {
 public:
  /// Direction of flight.
  enum class KnifeState : int32_t { none = 0, up = 1, down = 2 };
  /// Special spin action in progress.
  enum class KnifeAction : int32_t { none = 0, roll = 1, slowMove = 2 };

  /// Constraints while flying: rotation frozen about all axes, position frozen along X.
  static constexpr int kMovingConstraints = 114;
  /// Constraints while stuck or reset: position and rotation frozen on all axes.
  static constexpr int kFrozenConstraints = 126;
  /// Below this world height the knife freezes and refuses taps, metres.
  static constexpr float kFallLimit = -7.9f;

  /// Scale of the launch velocity (editable on the scene object).
  float force = 8.0f;
  /// Declared; nothing reads or writes it.
  bool isFire = false;
  /// Full spin speed, degrees per second (fixed, not a scene field).
  static constexpr float speedNormal = 490.0f;
  /// Parent of the skin models: child i is the model of skin id i + 1.
  carvex::Ref<carvex::SceneObject> KinfesParent;
  /// Blade effects: element i belongs to effect level i.
  std::vector<carvex::Ref<carvex::SceneObject>> EffectObjs;

  /// Removes the jump subscription made on the first frame.
  void Close();
  /// The jump event's handler: launches the knife unless the game has stopped, then clears the
  /// perfect-combo flags of the flight.
  void OnJumpClickDownEventArgs(carvex::Object* sender, const carvex::EventArgs& e);
  /// True when taps and the spin must wait: the knife is below the fall limit (it is frozen
  /// here) or the game is won or lost.
  bool IsGameStop();
  /// Launches the knife: up and forward for a tap, up and back (`isBoundingBack`) for a bounce.
  void Jump(bool isBoundingBack);
  /// Freezes the knife where it is (constraints only; the velocity field is left alone).
  void StopKnife();
  /// Releases the knife for flight.
  void MoveKnife();
  /// Same as Jump(true); nothing in the game calls it.
  void BoundBack();
  /// Puts the knife back at its start pose, frozen: (0, −3.77, 0), Euler angles (197, 0, 0).
  void ResetPlayer();
  /// Shows the model of skin `chosenId` (child `chosenId` − 1 of KinfesParent) and hides the
  /// others; an id with no model hides them all.
  void ReFreshlayerKnife(int32_t chosenId);
  /// Shows blade effect `SetLevel` and hides the others; a level outside the list hides all.
  void SetEffectBlade(int32_t SetLevel);

  /// The slow restart of the spin: the speed keeps growing for one second of game time.
  carvex::Routine IESlowMove();
  /// A forced full-speed roll for 0.1 s of game time; nothing in the game starts it.
  carvex::Routine IEActionRoll();

  // Read access to the state stored on the scene object (tests, the inspector).
  carvex::PhysicsBody* Body() const { return rb.Get(); }
  float RollActionTime() const { return rollActionTime; }
  KnifeState GetKnifeState() const { return _knifeState; }
  KnifeAction GetKnifeAction() const { return _knifeAction; }
  const carvex::Vec3& GetBeforeVecter3() const { return BeforeVecter3; }
  /// Current spin speed about X, degrees per second.
  float RotateSpeed() const { return rotateSpeed; }
  /// The pitch the spin law reads: the X of the knife's world Euler angles, 0..360.
  float Pitch() const;

  /// Describes the scene fields, private ones included, for RegisterGameplayTypes.
  static void DescribeFields(carvex::Fields<PlayerControl>& f);

 protected:
  /// Subscribes to the jump event.
  void OnFirstFrame() override;
  /// The spin update.
  void OnPhysicsStep(float dt) override;

 private:
  /// Turns about the knife's own X axis by dt × rotateSpeed degrees.
  void Turn(float dt);
  GameState CurrentGameState();

  carvex::Ref<carvex::PhysicsBody> rb;  ///< the body whose velocity and constraints are set
  float rollActionTime = 0.0f;          ///< seconds spent falling since the last launch
  KnifeState _knifeState = KnifeState::none;
  KnifeAction _knifeAction = KnifeAction::none;
  carvex::Vec3 BeforeVecter3{0.0f};  ///< world position at the end of the previous step
  carvex::Tween _tweenerRotate;      ///< declared; no logic uses it
  float rotateSpeed = 0.0f;          ///< degrees per second
  bool subscribed_ = false;
  bool reportedNoGameMgr_ = false;
};
