/*
 * Cuts a target in two and hands the halves to physics. SliceOff chooses the plane point, has the
 * mesh sliced, hides the target, attaches each half through SetSliceHalfObj and only then sets the
 * velocities, because the halves get their bodies while they are being attached. The fields named
 * in DescribeFields choose the branch at each of these stages. A successful cut also stores its
 * plane point, which TraceSlice reports afterwards.
 */
#include "game/gameplay/knife_target.h"

#include <optional>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/trace.h"
#include "engine/mesh/material.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/mesh/mesh_types.h"
#include "engine/mesh/slice_object.h"
#include "engine/mesh/uv_rect.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_body.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/serial/fields.h"
#include "game/gameplay/game_mgr.h"
#include "game/progress/player_service.h"

namespace {

/// Speed factors along the cut direction, and the upward throw of `Vertical`.
constexpr float kHorizontalS = 5.0f;
constexpr float kHorizontalL = 7.0f;
constexpr float kVerticalUpper = 4.0f;
constexpr float kVerticalLower = -3.0f;
constexpr float kVerticalLift = 12.0f;

}  // namespace

void KnifeTarget::DescribeFields(carvex::Fields<KnifeTarget>& f) {
  f.Field("rb", &KnifeTarget::rb);
  f.Field("_DropTypes", &KnifeTarget::_DropTypes);
  f.Field("_SlicePosTypes", &KnifeTarget::_SlicePosTypes);
  f.Field("_ExplosionTypes", &KnifeTarget::_ExplosionTypes);
  f.Field("SliceTextures", &KnifeTarget::SliceTextures);
  f.Field("SliceMat", &KnifeTarget::SliceMat);
  f.Field("SoundId", &KnifeTarget::SoundId);
}

// The object's own body replaces whatever a template put in `rb`.
void KnifeTarget::OnFirstFrame() { rb.Reset(GetComponent<carvex::PhysicsBody>()); }

// Looks again whenever `rb` is empty, so a cut that comes before OnFirstFrame still finds the
// body. The result can be null, so callers have to check it.
carvex::PhysicsBody* KnifeTarget::Body() {
  if (!rb) rb.Reset(GetComponent<carvex::PhysicsBody>());
  return rb.Get();
}

void KnifeTarget::ExplosionVelocities(carvex::Vec3& upper, carvex::Vec3& lower) const {
  switch (_ExplosionTypes) {
    case ExplosionTypes::Horizontal_S:
      upper = kCutNormal * kHorizontalS;
      lower = carvex::Vec3(0.0f);
      break;
    case ExplosionTypes::Horizontal_L:
      upper = kCutNormal * kHorizontalL;
      lower = carvex::Vec3(0.0f);
      break;
    default:
      // The two factors have opposite signs, so the halves part along X at 4 - (-3) = 7 metres per
      // second while both rise at the same 12.
      upper = kCutNormal * kVerticalUpper + carvex::Vec3(0.0f, kVerticalLift, 0.0f);
      lower = kCutNormal * kVerticalLower + carvex::Vec3(0.0f, kVerticalLift, 0.0f);
      break;
  }
}

bool KnifeTarget::SliceOff(const carvex::Vec3& touchPos) {
  carvex::Transform& transform = GetTransform();
  const carvex::Vec3 planePoint =
      _SlicePosTypes == SlicePosTypes::AccurateHalf ? transform.Position() : touchPos;

  // Slicing comes before any change to the target, so the early return on a miss has nothing to
  // undo.
  std::optional<carvex::SlicedObjects> halves = carvex::SliceObject(
      GetObject(), planePoint, kCutNormal, SliceMat, carvex::UvRect::Full());
  if (!halves) {
    // Nothing to hand to physics: the target stays whole, visible and touchable.
    carvex::Log::Warning(carvex::Str("KnifeTarget: the cut at x = ", planePoint.x, " misses '",
                                     Name(), "'; it stays whole"));
    return false;
  }
  lastPlanePoint_ = planePoint;

  // All the colliders found on the object go off, not just the one the blade met; if another
  // stayed on, the blade could report the same target again.
  std::vector<carvex::Collider*> colliders;
  GetObject().GetComponents(colliders);
  for (carvex::Collider* collider : colliders) collider->SetEnabled(false);
  if (auto* renderer = GetComponent<carvex::MeshRenderer>()) renderer->SetEnabled(false);

  carvex::SceneObject& upper = *halves->upper;
  carvex::SceneObject& lower = *halves->lower;
  switch (_DropTypes) {
    case DropTypes::Half:
      SetSliceHalfObj(upper, true);
      SetSliceHalfObj(lower);
      break;
    case DropTypes::SceneTransfer:
      SetSliceHalfObj(upper, true);
      SetSliceHalfObj(lower, true);
      break;
    default:
      SetSliceHalfObj(upper);
      SetSliceHalfObj(lower);
      break;
  }

  carvex::Vec3 upperVelocity(0.0f), lowerVelocity(0.0f);
  ExplosionVelocities(upperVelocity, lowerVelocity);
  // SetSliceHalfObj has just added a body to each half. Fetched before the switch above, these
  // would find none.
  carvex::PhysicsBody* upperBody = upper.GetComponent<carvex::PhysicsBody>();
  carvex::PhysicsBody* lowerBody = lower.GetComponent<carvex::PhysicsBody>();
  upperBody->SetVelocity(upperVelocity);
  lowerBody->SetVelocity(lowerVelocity);
  // Holds the lower half where it stands, even when the explosion type gave it a throw, as
  // `Vertical` does.
  if (_DropTypes == DropTypes::Half) lowerBody->isKinematic = true;

  if (carvex::PhysicsBody* body = Body()) {
    // The hidden target must not fall, because halves that are its children would be carried along
    // with it.
    body->isKinematic = true;
  } else {
    carvex::Log::Warning(carvex::Str("KnifeTarget: '", Name(), "' has no physics body to hold"));
  }
  return true;
}

void KnifeTarget::SetSliceHalfObj(carvex::SceneObject& obj) { SetSliceHalfObj(obj, false); }

void KnifeTarget::SetSliceHalfObj(carvex::SceneObject& obj, bool halfObj2Fixed) {
  carvex::SceneObject* parent = &GetObject();
  if (halfObj2Fixed) {
    GameMgr* mgr = GameMgr::Instance();
    if (carvex::SceneObject* station = mgr ? mgr->GameObjTransferStation.Get() : nullptr) {
      parent = station;
    } else {
      // The target goes with its table at the next build, so its halves are still cleaned up.
      carvex::Log::Error(carvex::Str("KnifeTarget: no GameObjTransferStation on the GameMgr; '",
                                     obj.Name(), "' stays under the target"));
    }
  }
  // Attaching comes before posing, since the local pose set below is relative to the new parent.
  obj.SetParent(parent, true);
  carvex::Transform& to = obj.GetTransform();
  if (parent == &GetObject()) {
    // The target's own pose, without the rounding of a world-to-local round trip: a half that
    // stays under the target (kinematic, with `Half`) must stand exactly where it stood.
    to.SetLocalPosition(carvex::Vec3(0.0f));
    to.SetLocalRotation(carvex::QuatIdentity());
  } else {
    // Under the collecting object a zero local pose would mean that object's place, so the
    // target's world pose is copied instead.
    const carvex::Transform& from = GetTransform();
    to.SetPosition(from.Position());
    to.SetRotation(from.Rotation());
  }

  obj.AddComponent<carvex::PhysicsBody>();
  auto& box = obj.AddComponent<carvex::BoxCollider>();
  auto* renderer = obj.GetComponent<carvex::MeshRenderer>();
  // The box is sized from the half's own mesh, not the whole target's. A half without a mesh keeps
  // the box as it was added.
  if (renderer && renderer->GetMesh()) {
    const carvex::Bounds& bounds = renderer->GetMesh()->bounds;
    box.FitToBounds(bounds.min, bounds.max);
  }

  // The cut face uses material slot 1, so a half with a single material is left alone. The draw
  // serves directly as an index and relies on Range leaving out its upper end: with three textures
  // it must give 0, 1 or 2. Each half draws for itself, so the two faces of one target can differ.
  if (renderer && renderer->MaterialCount() > 1 && !SliceTextures.empty()) {
    const int pick = carvex::Random::Global().Range(0, static_cast<int>(SliceTextures.size()));
    // The half's own copy: its twin and every other target keep theirs.
    if (carvex::Material* cutFace = renderer->MaterialInstance(1))
      cutFace->mainTexture = SliceTextures[static_cast<size_t>(pick)];
  }
}

// Must follow a successful SliceOff to mean anything: the plane written is the point stored by the
// last cut, or (0, 0, 0) if there was none.
void KnifeTarget::TraceSlice(int comboNum, int flightCuts) const {
  if (!carvex::Trace::Enabled()) return;
  const carvex::Vec3& p = lastPlanePoint_;
  carvex::Trace::Emit("slice", {{"target", Name()},
                                {"combo", comboNum},
                                {"flightCuts", flightCuts},
                                {"plane", {p.x, p.y, p.z}},
                                {"drop", static_cast<int32_t>(_DropTypes)}});
}
