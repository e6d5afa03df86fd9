#pragma once
// KnifeTarget: a sliceable object on a level's table (tag "KnifeTarget", with a collider the
// blade's trigger reports, a mesh renderer and a physics body). When the blade enters it, the
// target is cut by a vertical plane across the flight path (parallel to the world Y-Z plane,
// whatever the target's rotation); the two halves get bodies and colliders and fall or fly off,
// and the target itself hides and can no longer be touched. Where the plane passes, where the
// halves are attached and how they move are set on the target's template.
//
// KnifeTargetComboFirst and KnifeTargetComboLast, which mark the ends of a perfect-combo row by
// their presence on a target's object, come with this header.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "game/gameplay/knife_target_combo_first.h"
#include "game/gameplay/knife_target_combo_last.h"

namespace carvex {
struct Material;
class PhysicsBody;
class SceneObject;
template <typename C>
class Fields;
}  // namespace carvex

/// Where the halves of a cut target go. Any other value behaves as `complete`.
enum class DropTypes : int32_t {
  complete = 0,       ///< both halves children of the target, free
  Half = 1,           ///< upper half to the collecting object, free; lower half stays, kinematic
  SceneTransfer = 2,  ///< both halves children of the collecting object, free
};

/// Where the cutting plane passes.
enum class SlicePosTypes : int32_t {
  KnifePos = 0,      ///< through the blade's world position at the contact
  AccurateHalf = 1,  ///< through the target's own world position (its origin)
};

/// The velocities given to the halves (world axes, metres per second). Any value other than 0
/// and 1 behaves as `Vertical`.
enum class ExplosionTypes : int32_t {
  Horizontal_S = 0,  ///< upper (5, 0, 0), lower at rest
  Horizontal_L = 1,  ///< upper (7, 0, 0), lower at rest
  Vertical = 2,      ///< upper (4, 12, 0), lower (-3, 12, 0)
};

class KnifeTarget : public carvex::Component {
 public:
  /// The target's own physics body, taken from its object on the first frame.
  carvex::Ref<carvex::PhysicsBody> rb;
  /// Where the halves go.
  DropTypes _DropTypes = DropTypes::complete;
  /// Where the cutting plane passes.
  SlicePosTypes _SlicePosTypes = SlicePosTypes::KnifePos;
  /// How the halves move off.
  ExplosionTypes _ExplosionTypes = ExplosionTypes::Horizontal_S;
  /// Candidate textures (asset paths) of the cut faces, one picked per half; may be empty.
  std::vector<std::string> SliceTextures;
  /// Material of the cut faces; unset (null) for none.
  std::shared_ptr<const carvex::Material> SliceMat;
  /// Id of the slice sound row; the blade turns it into a sound name.
  int32_t SoundId = 0;

  /// The world direction the cutting plane faces: across the flight path. The upper half is the
  /// one on its +X side.
  static constexpr carvex::Vec3 kCutNormal{1.0f, 0.0f, 0.0f};

  /// Cuts the target; `touchPos` is the blade's world position at the contact. The target's
  /// collider and renderer are disabled and its body made kinematic; the halves are attached
  /// and thrown as the template says. When the plane misses the mesh, nothing changes (logged)
  /// and false is returned: there was no cut to count.
  bool SliceOff(const carvex::Vec3& touchPos);
  /// Writes the trace line of the last cut: the points it scored (as fired by the blade) and
  /// the flight's cut count.
  void TraceSlice(int comboNum, int flightCuts) const;

  /// Attaches one half to the target's own object and gives it a body and a fitted collider.
  void SetSliceHalfObj(carvex::SceneObject& obj);
  /// The same, attaching it to the collecting object (GameMgr's GameObjTransferStation) when
  /// `halfObj2Fixed` is true, else to the target's own object.
  void SetSliceHalfObj(carvex::SceneObject& obj, bool halfObj2Fixed);

  static void DescribeFields(carvex::Fields<KnifeTarget>& f);

 protected:
  /// Takes the object's physics body into `rb`.
  void OnFirstFrame() override;

 private:
  /// The velocities of the upper and the lower half for `_ExplosionTypes`.
  void ExplosionVelocities(carvex::Vec3& upper, carvex::Vec3& lower) const;
  /// The body of the target, from `rb` or (before the first frame) its object.
  carvex::PhysicsBody* Body();
  /// Where the last cut's plane passed.
  carvex::Vec3 lastPlanePoint_{0.0f};
};
