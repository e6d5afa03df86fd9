#pragma once
// KnifeFlight: the bot's own picture of how the knife flies, stepped one physics step at a time
// through a FlightWorld. It follows the rules a player learns by playing: a tap throws the knife
// up and forward, gravity pulls it down, it spins at full speed while rising and brakes while
// falling, the blade cuts targets and sticks in table tops, the handle bounces off them, and the
// death ground ends the level. The state is a small value (copied freely), so a planner can fork
// a flight at any step and try another tap from there.

#include <bitset>
#include <cstdint>

#include "autoplay/flight_world.h"
#include "engine/math/math.h"

class PlayerControl;

namespace autoplay {

/// The knife's two trigger boxes in the knife's own (root) frame, and its launch settings.
struct KnifeShape {
  carvex::Vec3 bladeCenter{0.0f, 0.32f, 0.27f};
  carvex::Quat bladeRotation{1.0f, 0.0f, 0.0f, 0.0f};
  carvex::Vec3 bladeHalf{0.1f, 0.33f, 0.08f};
  carvex::Vec3 handleCenter{0.0f, -0.23f, -0.19f};
  carvex::Quat handleRotation{1.0f, 0.0f, 0.0f, 0.0f};
  carvex::Vec3 handleHalf{0.07f, 0.15f, 0.05f};
  float force = 8.0f;
  float gravity = -9.81f;
  float fixedStep = 0.02f;

  /// Reads the boxes of the knife's blade and handle and the launch force from the live knife.
  static KnifeShape Read(const PlayerControl& knife, float fixedStep, float gravityY);
};

/// How a simulated flight ended.
enum class FlightEnd : uint8_t {
  Flying,  ///< still in the air when the simulation stopped
  Stuck,   ///< the blade stuck in a table top
  Win,     ///< the blade reached the finish surface
  Dead,    ///< the blade touched the death ground, or the knife fell below the fall limit
};

/// Everything that changes during a flight. A plain value: copy it to fork the flight.
struct FlightState {
  // The knife.
  carvex::Vec3 position{0.0f};
  carvex::Vec3 velocity{0.0f};
  carvex::Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  float rotateSpeed = 0.0f;
  float beforeY = 0.0f;         ///< height at the previous step's spin update
  float slowMoveLeft = 0.0f;    ///< seconds of the slow spin restart still to run, 0 when none
  uint8_t knifeState = 0;       ///< 0 none, 1 up, 2 down
  bool frozen = true;
  // The level as this flight changed it.
  std::bitset<kMaxSurfaces> cut;
  std::bitset<kMaxSurfaces> bladeTouching;
  std::bitset<kMaxSurfaces> handleTouching;
  bool comboFirst = false, comboLast = false;
  // What happened so far.
  int steps = 0;  ///< physics steps since the world was read
  int cuts = 0, perfect = 0, coins = 0, bounces = 0, taps = 0;
  bool nearFinish = false;
  FlightEnd end = FlightEnd::Flying;

  /// The live knife's state (its pose, velocity and spin) at the moment the world was read.
  static FlightState Read(const PlayerControl& knife);
};

class KnifeFlight {
 public:
  /// Below this height the knife stops for good.
  static constexpr float kFallLimit = -7.9f;

  KnifeFlight(const FlightWorld& world, const KnifeShape& shape);

  /// Marks what the knife already touches as touching (so it does not count as a new contact).
  void Settle(FlightState& s) const;
  /// A jump tap reaching the knife (unless the flight has ended).
  void Tap(FlightState& s) const;
  /// One physics step: spin, move, contacts.
  void Step(FlightState& s) const;

  const FlightWorld& World() const { return world_; }
  const KnifeShape& Shape() const { return shape_; }

  /// The blade's and the handle's boxes for a knife pose.
  Box BladeBox(const carvex::Vec3& position, const carvex::Quat& rotation) const;
  Box HandleBox(const carvex::Vec3& position, const carvex::Quat& rotation) const;

 private:
  void Spin(FlightState& s) const;
  void Contacts(FlightState& s) const;
  void Launch(FlightState& s, bool bounce) const;

  const FlightWorld& world_;
  KnifeShape shape_;
  carvex::Quat fullTurn_;          ///< one step's turn at full spin speed
  float bladeRadius_, handleRadius_;  ///< bounding spheres of the two boxes
  float knifeRadius_;              ///< a sphere round the knife's root holding both boxes
  bool sameTurn_;                  ///< the blade and the handle sit the same way in the knife
};

/// The pitch the spin law reads from a rotation: its X Euler angle, 0..360.
float PitchOf(const carvex::Quat& rotation);
/// The same as far as the spin law tells pitches apart: PitchOf where the braking window's edge
/// is near, else 0 (a pitch below 9.8 degrees) or 360 (one past 180), found without the arcsine.
float SpinPitch(const carvex::Quat& rotation);
/// carvex::Euler(x, 0, 0) to the last bit, from one sine and cosine instead of three.
carvex::Quat TurnX(float x);

}  // namespace autoplay
