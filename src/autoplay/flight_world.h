#pragma once
// FlightWorld: what the autoplay bot knows of the level, read from the live scene the way a
// player sees it: every box the knife can touch (table tops, targets, the finish surface, the
// death ground) with its tag, the targets that mark a perfect combo, the boxes that turn with a
// rotator (so their pose can be told ahead), and where the finish table begins. It is a copy:
// nothing here points back into the scene, so the bot can step its own knife through it freely.

#include <cstdint>
#include <vector>

#include "engine/math/math.h"

namespace carvex {
class SceneObject;
class World;
}  // namespace carvex

namespace autoplay {

/// An oriented box in world space.
struct Box {
  carvex::Vec3 center{0.0f};
  carvex::Mat3 axes{1.0f};  ///< columns: the box's unit axes in world space
  carvex::Vec3 half{0.5f};  ///< half edge lengths, metres
};

/// True when the two boxes overlap (separating-axis test; touching edges count as apart).
bool Overlap(const Box& a, const Box& b);

/// True when a sphere lies a centimetre or more outside `box` (whose axes are unit vectors): then
/// no box inside the sphere overlaps it. A quick reject before Overlap, from three dot products.
bool SphereOutside(const carvex::Vec3& center, float radius, const Box& box);

/// The box of a box collider on `object`, in world space.
Box ColliderBox(const carvex::Vec3& center, const carvex::Vec3& size, const carvex::Mat4& toWorld);

/// Surfaces a flight keeps track of at most (the reach of a flight holds far fewer).
constexpr size_t kMaxSurfaces = 1024;

enum class SurfaceKind : uint8_t { Target, SafeSpot, Finish, Ground };

/// One box the knife can touch.
struct Surface {
  SurfaceKind kind = SurfaceKind::SafeSpot;
  Box box;                 ///< the pose when the world was read
  float reach = 0.0f;      ///< a bound of the box's reach from its centre (sum of half edges)
  uint32_t id = 0;         ///< stable while the level lasts (the collider's identity)
  bool comboFirst = false; ///< a target marked as the first of a perfect combo
  bool comboLast = false;  ///< a target marked as the last of a perfect combo
  /// Index into FlightWorld::rotators of the rotator it turns with, or -1 when it stands still.
  int rotator = -1;
  /// For a turning box: its centre and axes in the rotator's own frame.
  carvex::Vec3 localCenter{0.0f};
  carvex::Mat3 localAxes{1.0f};
};

/// A turning object: its pose when the world was read and its turn per physics step.
struct Rotator {
  carvex::Vec3 position{0.0f};
  carvex::Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  carvex::Quat perStep{1.0f, 0.0f, 0.0f, 0.0f};  ///< the turn applied about its own axes
  /// Its world rotation after n steps, for the steps a plan looks ahead (kTurnSteps).
  std::vector<carvex::Mat3> after;
};

/// Physics steps for which the poses of turning surfaces are worked out in advance.
constexpr int kTurnSteps = 400;

class FlightWorld {
 public:
  /// How far from its root the knife reaches (blade tip, handle end), metres.
  static constexpr float kKnifeReach = 0.9f;

  std::vector<Surface> surfaces;
  std::vector<Rotator> rotators;
  /// World Z where the finish table stands (its origin); a very large value when unknown.
  float finishZ = 1e9f;
  /// Distance to the finish table under which every cut pays a coin.
  static constexpr float kCoinReach = 10.0f;

  /// Reads the live scene: every enabled collider in an active object tagged "KnifeTarget",
  /// "SafeSpot", "SafeSpot_Finish" or "Ground_Death" whose box reaches into world Z `fromZ` to
  /// `toZ` (the stretch a flight can reach). `fixedStep` is the physics step length.
  void Read(const carvex::World& world, float fixedStep, float fromZ = -1e9f, float toZ = 1e9f);

  /// The box of surface `s` after `steps` physics steps from when the world was read.
  Box BoxAt(const Surface& s, int steps) const;
  /// The same, without a copy for surfaces that stand still (`scratch` holds a turning one).
  const Box& BoxAt(const Surface& s, int steps, Box& scratch) const;
  /// Indices of the surfaces a knife whose root is at depth `z` may touch, in reading order
  /// (long ones such as the death ground are in every answer).
  const std::vector<uint16_t>& Near(float z) const;
  /// Depth slices of kCell metres, each listing the surfaces reaching into it (widened by the
  /// knife's reach), so a step looks at a handful of boxes, not the whole level.
  static constexpr float kCell = 2.0f;
  std::vector<std::vector<uint16_t>> cells;
  float cellsFrom = 0.0f;
  std::vector<uint16_t> everywhere;

  /// Builds `cells` and `everywhere` from the surfaces (Read does it).
  void Index();

  /// True when a table top the knife can stick in turns (so when to tap from rest matters).
  bool SpotsTurn() const;
};

}  // namespace autoplay
