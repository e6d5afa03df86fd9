/*
 * Copies the level's tagged box colliders into plain oriented boxes and tells where each will be a
 * given number of physics steps later. Read fills the surface and rotator lists from the live
 * scene, then builds the depth slices, which hold indices into the surface list and are stale once
 * that list changes. A flight asks Near for the candidates at its depth, BoxAt for their pose at
 * its step, and the two free tests, SphereOutside then Overlap, whether they touch. Step counts
 * run from the moment of the last Read.
 */
#include "autoplay/flight_world.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/box_collider.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "game/gameplay/knife_target_combo_first.h"
#include "game/gameplay/knife_target_combo_last.h"
#include "game/gameplay/target_rotator.h"

namespace autoplay {

using carvex::Quat;
using carvex::Vec3;

bool Overlap(const Box& a, const Box& b) {
  // Separating axes: the three faces of each box and the nine edge crossings. R[i][j] is the
  // cosine between a's axis i and b's axis j; t is b's centre in a's frame.
  float R[3][3], absR[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      R[i][j] = glm::dot(a.axes[i], b.axes[j]);
      // Two nearly parallel edges give a crossing axis of almost zero length, where both sides of
      // the test shrink to rounding noise. The small addition widens the reaches so that noise is
      // not taken for a gap.
      absR[i][j] = std::fabs(R[i][j]) + 1e-6f;
    }
  const Vec3 d = b.center - a.center;
  const float t[3] = {glm::dot(d, a.axes[0]), glm::dot(d, a.axes[1]), glm::dot(d, a.axes[2])};
  for (int i = 0; i < 3; ++i) {
    const float rb = b.half[0] * absR[i][0] + b.half[1] * absR[i][1] + b.half[2] * absR[i][2];
    // One separating axis is enough to leave. Two aligned unit cubes 1.2 apart along x give 1.2 >=
    // 0.5 + 0.5, so they are apart.
    if (std::fabs(t[i]) >= a.half[i] + rb) return false;
  }
  for (int j = 0; j < 3; ++j) {
    const float ra = a.half[0] * absR[0][j] + a.half[1] * absR[1][j] + a.half[2] * absR[2][j];
    const float proj = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
    if (std::fabs(proj) >= ra + b.half[j]) return false;
  }
  // The axis here is a's axis i crossed with b's axis j. It is not normalised: the distance and
  // both reaches carry the same length factor, so the comparison still holds.
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const float ra = a.half[i1] * absR[i2][j] + a.half[i2] * absR[i1][j];
      const float rb = b.half[j1] * absR[i][j2] + b.half[j2] * absR[i][j1];
      const float proj = t[i2] * R[i1][j] - t[i1] * R[i2][j];
      if (std::fabs(proj) >= ra + rb) return false;
    }
  }
  return true;
}

bool SphereOutside(const Vec3& center, float radius, const Box& box) {
  // The sphere's distance from the box, in the box's frame. Two boxes that far apart are as far
  // apart along a face normal or an edge crossing, the axes Overlap tries.
  constexpr float kGap = 0.01f;
  const Vec3 d = center - box.center;
  float outside = 0.0f;
  for (int k = 0; k < 3; ++k) {
    const float e = std::fabs(glm::dot(d, box.axes[k])) - box.half[k];
    // An axis on which the centre lies within the box adds nothing. With radius 0.9 and a centre
    // 1.0 beyond one face, 1.0 exceeds 0.91 squared (0.8281), so the sphere is outside.
    if (e > 0.0f) outside += e * e;
  }
  const float r = radius + kGap;
  return outside > r * r;
}

Box ColliderBox(const Vec3& center, const Vec3& size, const carvex::Mat4& toWorld) {
  Box box;
  box.center = Vec3(toWorld * carvex::Vec4(center, 1.0f));
  for (int i = 0; i < 3; ++i) {
    // A matrix column holds both the axis direction and its scale: size 2 under scale 3 gives a
    // half edge of 3.
    const Vec3 axis(toWorld[i]);
    const float length = glm::length(axis);
    // A column of zero length cannot be normalised, so a unit axis stands in and the box is flat
    // along it, keeping NaN out of the tests.
    box.axes[i] = length > 0.0f ? axis / length : Vec3(i == 0, i == 1, i == 2);
    box.half[i] = 0.5f * std::fabs(size[i]) * length;
  }
  return box;
}

namespace {

bool KindOf(const carvex::SceneObject& object, SurfaceKind& kind) {
  const std::string& tag = object.Tag();
  if (tag == "KnifeTarget") kind = SurfaceKind::Target;
  else if (tag == "SafeSpot") kind = SurfaceKind::SafeSpot;
  else if (tag == "SafeSpot_Finish") kind = SurfaceKind::Finish;
  else if (tag == "Ground_Death") kind = SurfaceKind::Ground;
  else return false;
  return true;
}

// Walks from the object up through its parents and takes the nearest enabled rotator; a disabled
// one is passed over and the search goes on.
const TargetRotator* TurningWith(const carvex::SceneObject& object) {
  for (const carvex::SceneObject* o = &object; o; o = o->Parent())
    if (const auto* r = o->GetComponent<TargetRotator>(); r && r->Enabled()) return r;
  return nullptr;
}

}  // namespace

void FlightWorld::Read(const carvex::World& world, float fixedStep, float fromZ, float toZ) {
  surfaces.clear();
  rotators.clear();
  finishZ = 1e9f;
  std::vector<const TargetRotator*> seen;
  std::vector<carvex::BoxCollider*> colliders;
  world.FindComponents(colliders);
  for (carvex::BoxCollider* c : colliders) {
    if (surfaces.size() >= kMaxSurfaces) break;
    if (!c->Enabled() || c->IsTrigger()) continue;
    const carvex::SceneObject& object = c->GetObject();
    Surface s;
    if (!KindOf(object, s.kind)) continue;
    const carvex::ColliderShape shape = c->Shape();
    s.box = ColliderBox(shape.center, shape.size, object.GetTransform().LocalToWorld());
    // Done before the depth cull, so a finish surface beyond `toZ` still sets the finish depth.
    if (s.kind == SurfaceKind::Finish) {
      // The finish table's origin is where its finish surface begins.
      const carvex::SceneObject* table = object.Parent() ? object.Parent() : &object;
      finishZ = std::fmin(finishZ, table->GetTransform().Position().z);
    }
    // The sum of the half edges is never less than the half diagonal, whatever the box's rotation:
    // halves 0.5, 0.5 and 2 give 3, against a true 2.12.
    const float reach = std::fabs(s.box.half.x) + std::fabs(s.box.half.y) + std::fabs(s.box.half.z);
    s.reach = reach;
    if (s.box.center.z + reach < fromZ || s.box.center.z - reach > toZ) continue;
    s.id = static_cast<uint32_t>(surfaces.size());
    if (s.kind == SurfaceKind::Target) {
      s.comboFirst = object.GetComponent<KnifeTargetComboFirst>() != nullptr;
      s.comboLast = object.GetComponent<KnifeTargetComboLast>() != nullptr;
    }
    if (const TargetRotator* r = TurningWith(object)) {
      // `seen` and `rotators` grow together, so one index serves both and surfaces on the same
      // rotator share one pose table.
      size_t index = 0;
      while (index < seen.size() && seen[index] != r) ++index;
      if (index == seen.size()) {
        seen.push_back(r);
        const carvex::Transform& t = r->GetObject().GetTransform();
        Rotator turning{t.Position(), t.Rotation(), carvex::Euler(r->RotatorVector3Speed * fixedStep), {}};
        turning.after.reserve(kTurnSteps);
        Quat q = turning.rotation;
        for (int n = 0; n < kTurnSteps; ++n) {
          // Stored before the turn is applied, so entry 0 is the pose as read and entry n the pose
          // after n steps.
          turning.after.push_back(glm::mat3_cast(q));
          q = q * turning.perStep;
        }
        rotators.push_back(std::move(turning));
      }
      const Rotator& rot = rotators[index];
      const Quat back = glm::inverse(rot.rotation);
      s.rotator = static_cast<int>(index);
      // Undoes the rotator's present rotation, so that position + rotation * localCenter gives the
      // world centre again for any later rotation.
      s.localCenter = back * (s.box.center - rot.position);
      s.localAxes = glm::mat3_cast(back) * s.box.axes;
    }
    surfaces.push_back(s);
  }
  Index();
}

void FlightWorld::Index() {
  cells.clear();
  everywhere.clear();
  std::vector<std::pair<float, float>> spans;
  float lo = 1e9f, hi = -1e9f;
  for (const Surface& s : surfaces) {
    float reach = 0.0f;
    if (s.rotator >= 0) {
      // The farthest any corner can get from the pivot at any angle, so the span holds for every
      // step of the turn.
      reach = glm::length(s.localCenter) + glm::length(s.box.half);
      const Vec3& pivot = rotators[static_cast<size_t>(s.rotator)].position;
      spans.push_back({pivot.z - reach - kKnifeReach, pivot.z + reach + kKnifeReach});
    } else {
      for (int i = 0; i < 3; ++i) reach += std::fabs(s.box.axes[i].z) * s.box.half[i];
      spans.push_back({s.box.center.z - reach - kKnifeReach, s.box.center.z + reach + kKnifeReach});
    }
    // Spans over 60 metres stay out of the range, or one long ground would stretch the slices
    // along its whole length.
    if (spans.back().second - spans.back().first > 60.0f) continue;
    lo = std::fmin(lo, spans.back().first);
    hi = std::fmax(hi, spans.back().second);
  }
  cellsFrom = lo;
  const int count = hi > lo ? static_cast<int>((hi - lo) / kCell) + 1 : 0;
  cells.assign(static_cast<size_t>(count), {});
  for (size_t i = 0; i < surfaces.size(); ++i) {
    const auto [from, to] = spans[i];
    if (to - from > 60.0f) {
      everywhere.push_back(static_cast<uint16_t>(i));
      continue;
    }
    // An upright box at z 10 with half depth 1 spans 8.1 to 11.9; with slices starting at 8.1 it
    // goes into slices 0 and 1.
    const int a = static_cast<int>((from - cellsFrom) / kCell), b = static_cast<int>((to - cellsFrom) / kCell);
    for (int c = std::max(a, 0); c <= b && c < count; ++c) cells[static_cast<size_t>(c)].push_back(static_cast<uint16_t>(i));
  }
  // Long surfaces go into every slice, so an answer is one list in reading order.
  for (auto& cell : cells) {
    cell.insert(cell.end(), everywhere.begin(), everywhere.end());
    std::sort(cell.begin(), cell.end());
  }
}

const std::vector<uint16_t>& FlightWorld::Near(float z) const {
  // (Times a half: the same to the bit as a division by the two-metre cell.)
  static_assert(kCell == 2.0f);
  // Floor, not a plain cast, which would round a depth just before the first slice up into slice
  // 0. Outside the slices only the long surfaces can be touched.
  const int c = static_cast<int>(std::floor((z - cellsFrom) * 0.5f));
  if (c < 0 || c >= static_cast<int>(cells.size())) return everywhere;
  return cells[static_cast<size_t>(c)];
}

bool FlightWorld::SpotsTurn() const {
  for (const Surface& s : surfaces)
    if (s.rotator >= 0 && (s.kind == SurfaceKind::SafeSpot || s.kind == SurfaceKind::Finish)) return true;
  return false;
}

// The result refers to either the surface's own box or `scratch`, so it is good only while both
// live and until `scratch` is used again.
const Box& FlightWorld::BoxAt(const Surface& s, int steps, Box& scratch) const {
  if (s.rotator < 0 || steps <= 0) return s.box;
  const Rotator& r = rotators[static_cast<size_t>(s.rotator)];
  if (steps >= kTurnSteps) return scratch = BoxAt(s, steps);
  const carvex::Mat3& turn = r.after[static_cast<size_t>(steps)];
  scratch.center = r.position + turn * s.localCenter;
  scratch.axes = turn * s.localAxes;
  scratch.half = s.box.half;
  return scratch;
}

Box FlightWorld::BoxAt(const Surface& s, int steps) const {
  if (s.rotator < 0 || steps <= 0) return s.box;
  const Rotator& r = rotators[static_cast<size_t>(s.rotator)];
  Quat q = r.rotation;
  // Turning about its own axes once per step: rotation · perStep^steps (by squaring).
  Quat step = r.perStep, power(1.0f, 0.0f, 0.0f, 0.0f);
  for (int n = steps; n > 0; n >>= 1) {
    // Five steps are binary 101, so the one-step and four-step turns are multiplied in. The order
    // doesn't matter, as all are powers of the same turn.
    if (n & 1) power = power * step;
    step = step * step;
  }
  q = q * power;
  Box b = s.box;
  b.center = r.position + q * s.localCenter;
  b.axes = glm::mat3_cast(q) * s.localAxes;
  return b;
}

}  // namespace autoplay
