/*
 * Cuts a triangle mesh by a plane into two meshes and closes each with a cap. Slice measures each
 * vertex against the plane, deals whole triangles to their side and splits the crossing ones
 * through CutPoint, collecting the cut's outline as it goes. BuildCap then works from that
 * outline, and WritePiece assembles each piece from source vertices, cut points and cap vertices,
 * in that order. The steps pass their data through member buffers that the next call reuses, so
 * one slicer can run only one slice at a time.
 */
#include "engine/mesh/mesh_slicer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/log.h"

namespace carvex {

namespace {

// The values are bits, so a triangle's corners can be combined: AND is non-zero only when all
// three share a side, and OR shows which sides occur, 3 meaning both.
constexpr uint8_t kOn = 0, kAbove = 1, kBelow = 2;
constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
/// Vertices closer to the plane than this fraction of the mesh's world size lie on it.
constexpr float kOnPlaneFraction = 1e-5f;

// The smaller index goes in the high half, so (7, 3) and (3, 7) give one key and two triangles
// sharing an edge find the same cut point.
uint64_t EdgeKey(uint32_t a, uint32_t b) {
  return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a;
}

bool Finite(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool Finite(const Mat4& m) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      if (!std::isfinite(m[c][r])) return false;
  return true;
}

}  // namespace

// Scale applies first, then rotation, then translation. The rotation is normalised because a
// quaternion of another length would not give a pure rotation.
Mat4 MeshSlicer::PoseMatrix(const Vec3& position, const Quat& rotation, const Vec3& scale) {
  Mat4 m = glm::translate(Mat4(1.0f), position) * glm::mat4_cast(glm::normalize(rotation));
  return glm::scale(m, scale);
}

std::optional<SliceResult> MeshSlicer::Slice(const Mesh& mesh, const Mat4& localToWorld,
                                             const SlicePlane& plane, const UvRect& capRegion) {
  SliceResult result;
  if (!Slice(mesh, localToWorld, plane, result.upper, result.lower, capRegion)) return std::nullopt;
  return result;
}

std::optional<SliceResult> MeshSlicer::Slice(const Mesh& mesh, const Vec3& position,
                                             const Quat& rotation, const Vec3& scale,
                                             const SlicePlane& plane, const UvRect& capRegion) {
  return Slice(mesh, PoseMatrix(position, rotation, scale), plane, capRegion);
}

// Returns the index of the cut point on edge p-q in the cut arrays, not a vertex id; callers add
// their own base. The ends must lie strictly on opposite sides, which keeps the divisor above zero
// and t between 0 and 1. Distances 3 and -1 give t = 3 / 4, three quarters of the way from the
// upper end.
uint32_t MeshSlicer::CutPoint(uint32_t p, uint32_t q) {
  const uint32_t next = static_cast<uint32_t>(cutHi_.size());
  auto [k, inserted] = edgeMap_.FindOrInsert(
      EdgeKey(p, q), [](uint32_t) { return true; }, next);
  if (inserted) {
    // Always interpolate from the upper end: edges duplicated along seams then give
    // bit-identical points, which the cap outline joins by position.
    const uint8_t* side = side_.Data();
    const float* dist = dist_.Data();
    uint32_t hi = side[p] == kAbove ? p : q;
    uint32_t lo = hi == p ? q : p;
    float t = dist[hi] / (dist[hi] - dist[lo]);
    cutHi_.push_back(hi);
    cutLo_.push_back(lo);
    cutT_.push_back(t);
    cutPos_.push_back(positions_[hi] + (positions_[lo] - positions_[hi]) * t);
  }
  return k;
}

// Returns false for unusable input, which is logged in most cases, and quietly when the plane does
// not divide the mesh. Both outputs are written only at the very end, so false leaves them as they
// were. The source must be a different object from either output, since it is still read while
// they are filled.
bool MeshSlicer::Slice(const Mesh& mesh, const Mat4& localToWorld, const SlicePlane& plane,
                       Mesh& upper, Mesh& lower, const UvRect& capRegion) {
  stats_ = {};
  const size_t n = mesh.positions.size();
  if (n == 0 || mesh.indices.size() < 3) return false;
  if (!Finite(plane.point) || !Finite(plane.normal) || glm::dot(plane.normal, plane.normal) <= 0) {
    Log::Warning(Str("[mesh] slice plane unusable: point (", plane.point.x, ", ", plane.point.y,
                     ", ", plane.point.z, ") normal (", plane.normal.x, ", ", plane.normal.y, ", ",
                     plane.normal.z, ")"));
    return false;
  }
  // Cut points take outline ids from n upwards in the same 32 bits, so the source may use less
  // than half of the range.
  if (n >= kNone / 2) {
    Log::Warning(Str("[mesh] slice: mesh too large (", n, " vertices)"));
    return false;
  }

  // World signed distance of a local point p: dot(nw, A p + t - q) = dot(A^T nw, p) + dot(nw, t -
  // q).
  const Vec3 nw = glm::normalize(plane.normal);
  const Mat3 a(localToWorld);
  // Taking the plane into local space saves transforming each vertex. With a uniform scale of 2
  // and normal (0, 1, 0), nl is (0, 2, 0), so a local height of 1 measures 2 metres.
  const Vec3 nl(glm::dot(a[0], nw), glm::dot(a[1], nw), glm::dot(a[2], nw));
  const float dl = glm::dot(nw, Vec3(localToWorld[3]) - plane.point);
  const float nl2 = glm::dot(nl, nl);
  // Written as a negated comparison so that a NaN fails too.
  if (!Finite(localToWorld) || !(nl2 > 1e-24f)) {
    Log::Warning("[mesh] slice: object matrix is degenerate or not finite");
    return false;
  }
  // Moving a local point by d * snapStep_ changes its world distance by exactly d: nl = (0, 2, 0)
  // gives a step of (0, 0.5, 0), so 2 metres are 1 local unit.
  snapStep_ = nl / nl2;
  positions_ = mesh.positions.data();
  vertexCount_ = static_cast<uint32_t>(n);

  Bounds localBounds = mesh.bounds;
  if (localBounds.IsEmpty()) {
    localBounds = Bounds::Empty();
    for (const Vec3& p : mesh.positions) localBounds.Encapsulate(p);
  }
  const Vec3 worldDiagonal = a * localBounds.Size();
  // Cut points are float data: a few units in the last place of the largest local coordinate.
  precision_ = 1e-6 * std::max({std::abs(localBounds.min.x), std::abs(localBounds.min.y),
                                std::abs(localBounds.min.z), std::abs(localBounds.max.x),
                                std::abs(localBounds.max.y), std::abs(localBounds.max.z)});
  // A mesh with a world diagonal of 2 metres gets a tolerance of 0.00002 metres; the floor keeps
  // it above zero for tiny meshes.
  const float eps = std::max(kOnPlaneFraction * glm::length(worldDiagonal), 1e-7f);
  if (!std::isfinite(eps) || !std::isfinite(float(precision_))) {
    Log::Warning("[mesh] slice: mesh bounds are not finite");
    return false;
  }

  // Quick miss test on the bounding box corners.
  {
    float lo = std::numeric_limits<float>::max(), hi = -lo;
    // Each bit of c picks min or max on one axis: 5 is max x, min y, max z. Distance is linear, so
    // its extremes over the box are at corners.
    for (int c = 0; c < 8; ++c) {
      Vec3 corner((c & 1) ? localBounds.max.x : localBounds.min.x,
                  (c & 2) ? localBounds.max.y : localBounds.min.y,
                  (c & 4) ? localBounds.max.z : localBounds.min.z);
      float d = glm::dot(nl, corner) + dl;
      lo = std::min(lo, d);
      hi = std::max(hi, d);
    }
    // A box that only touches the plane within the tolerance counts as a miss.
    if (lo >= -eps || hi <= eps) return false;
  }

  // Classify vertices and give each a slot in the piece(s) it belongs to.
  float* dist = dist_.Ensure(n);
  uint8_t* side = side_.Ensure(n);
  uint32_t* remapU = remapU_.Ensure(n);
  uint32_t* remapL = remapL_.Ensure(n);
  uint32_t* srcU = srcU_.Ensure(n);
  uint32_t* srcL = srcL_.Ensure(n);
  onPlane_.clear();
  uint32_t cu = 0, cl = 0;
  size_t above = 0, below = 0;
  bool nonFinite = false;
  const Vec3* pos = positions_;
  for (uint32_t i = 0; i < n; ++i) {
    float d = nl.x * pos[i].x + nl.y * pos[i].y + nl.z * pos[i].z + dl;
    uint8_t s = d > eps ? kAbove : (d < -eps ? kBelow : kOn);
    dist[i] = d;
    side[i] = s;
    remapU[i] = cu;
    remapL[i] = cl;
    // Both source lists are written for each vertex, but a counter moves on only for a member, so
    // the next vertex overwrites a wrong entry. For above, below, on, the upper slots are 0, none,
    // 1. The remap entry of a vertex outside a piece is therefore meaningless and must not be
    // read.
    srcU[cu] = i;
    srcL[cl] = i;
    cu += s != kBelow;
    cl += s != kAbove;
    above += s == kAbove;
    below += s == kBelow;
    if (s == kOn) {
      onPlane_.push_back(i);
      nonFinite |= !(std::abs(d) <= eps);  // a NaN is neither above, below nor on
    }
  }
  if (nonFinite) {
    Log::Warning("[mesh] slice: mesh has positions that are not finite");
    return false;
  }
  // The box may straddle the plane while the vertices do not, so this check is still needed.
  if (above == 0 || below == 0) return false;
  countU_ = cu;
  countL_ = cl;

  // Submesh ranges, checked against the index list.
  const size_t indexCount = mesh.indices.size() / 3 * 3;
  // subU_ first holds the source ranges; the split loop replaces each with the upper piece's
  // output range.
  subU_.clear();
  subL_.clear();
  {
    bool badRange = false;
    auto addRange = [&](uint32_t start, uint32_t count) {
      size_t s = std::min<size_t>(start, indexCount);
      // The sum is made in size_t so that it cannot wrap. With 36 indices, a range of 10 from 30
      // is cut to 6 and reported.
      size_t e = std::min<size_t>(size_t(start) + count, indexCount);
      e = s + (e - s) / 3 * 3;
      badRange |= s != start || e - s != count;
      subU_.push_back({static_cast<uint32_t>(s), static_cast<uint32_t>(e - s)});
    };
    if (mesh.submeshes.empty()) addRange(0, static_cast<uint32_t>(indexCount));
    for (const SubMesh& sm : mesh.submeshes) addRange(sm.indexStart, sm.indexCount);
    if (badRange) Log::Warning("[mesh] slice: submesh ranges outside the index list were clipped");
  }

  // Split triangles. Cut points get slots after the source vertices in both pieces; the cap's
  // outline is collected as the upper piece's edges lying in the plane, in triangle order.
  // Each source triangle gives a piece at most two; ranges may overlap, so count them all.
  size_t triCount = 0;
  for (const SubMesh& range : subU_) triCount += range.indexCount / 3;
  uint32_t* idxU = idxU_.Ensure(triCount * 6 + 6);
  uint32_t* idxL = idxL_.Ensure(triCount * 6 + 6);
  uint32_t* iu = idxU;
  uint32_t* il = idxL;
  // A plane usually crosses a number of edges that grows with the square root of the triangle
  // count, so 10000 triangles ask for 416 entries.
  edgeMap_.Reset(static_cast<size_t>(4.0 * std::sqrt(double(triCount))) + 16);
  cutHi_.clear();
  cutLo_.clear();
  cutT_.clear();
  cutPos_.clear();
  capEdges_.clear();
  const uint32_t vn = static_cast<uint32_t>(n);  // cut point k is vertex id vn + k in the outline
  const uint32_t* src = mesh.indices.data();
  size_t badIndices = 0;

  for (SubMesh& range : subU_) {
    const uint32_t startU = static_cast<uint32_t>(iu - idxU);
    const uint32_t startL = static_cast<uint32_t>(il - idxL);
    const uint32_t end = range.indexStart + range.indexCount;
    for (uint32_t k = range.indexStart; k < end; k += 3) {
      const uint32_t va = src[k], vb = src[k + 1], vc = src[k + 2];
      // A bad index would read past the per-vertex arrays, so the triangle is dropped and counted
      // for one message after the loop.
      if ((va >= n) | (vb >= n) | (vc >= n)) {
        ++badIndices;
        continue;
      }
      const uint8_t sa = side[va], sb = side[vb], sc = side[vc];
      const uint8_t all = sa & sb & sc;
      if (all == kAbove) {
        iu[0] = remapU[va], iu[1] = remapU[vb], iu[2] = remapU[vc];
        iu += 3;
        continue;
      }
      if (all == kBelow) {
        il[0] = remapL[va], il[1] = remapL[vb], il[2] = remapL[vc];
        il += 3;
        continue;
      }
      const uint8_t any = sa | sb | sc;
      if (any == kAbove) {
        iu[0] = remapU[va], iu[1] = remapU[vb], iu[2] = remapU[vc];
        iu += 3;
        // Two corners on the plane: that edge borders the cut.
        if ((sa == kOn) + (sb == kOn) + (sc == kOn) == 2) {
          if (sa != kOn)
            capEdges_.push_back({vb, vc});
          else if (sb != kOn)
            capEdges_.push_back({vc, va});
          else
            capEdges_.push_back({va, vb});
        }
      } else if (any == kBelow) {
        // An edge in the plane is not recorded here: the outline comes from the upper piece alone,
        // so an edge shared across the plane enters once.
        il[0] = remapL[va], il[1] = remapL[vb], il[2] = remapL[vc];
        il += 3;
      } else if (any == kOn) {
        // A face lying in the plane belongs to the piece behind it.
        Vec3 f = glm::cross(pos[vb] - pos[va], pos[vc] - pos[va]);
        // A normal against the plane's means the solid lies above, so the face goes to the upper
        // piece. A face without area gives 0 and goes to the lower one.
        if (glm::dot(f, nl) < 0.0f) {
          iu[0] = remapU[va], iu[1] = remapU[vb], iu[2] = remapU[vc];
          iu += 3;
          capEdges_.push_back({va, vb});
          capEdges_.push_back({vb, vc});
          capEdges_.push_back({vc, va});
        } else {
          il[0] = remapL[va], il[1] = remapL[vb], il[2] = remapL[vc];
          il += 3;
        }
      } else if (sa != kOn && sb != kOn && sc != kOn) {
        // One corner alone on its side: a triangle there, a quad on the other side.
        uint32_t l, b, c;
        // The corners are only rotated, never swapped, so l, b, c keeps the source winding and the
        // new triangles face the same way.
        if (sa == sb)
          l = vc, b = va, c = vb;
        else if (sa == sc)
          l = vb, b = vc, c = va;
        else
          l = va, b = vb, c = vc;
        const uint32_t k1 = CutPoint(l, b), k2 = CutPoint(l, c);
        // Cut point k has three numbers: cu + k in the upper piece, cl + k in the lower and vn + k
        // in the outline. The quad k1, b, c, k2 is split along k1-c. The outline edge runs as the
        // upper piece's triangle runs, hence k1 to k2 here and k2 to k1 when l is below.
        if (side[l] == kAbove) {
          iu[0] = remapU[l], iu[1] = cu + k1, iu[2] = cu + k2;
          iu += 3;
          il[0] = cl + k1, il[1] = remapL[b], il[2] = remapL[c];
          il[3] = cl + k1, il[4] = remapL[c], il[5] = cl + k2;
          il += 6;
          capEdges_.push_back({vn + k1, vn + k2});
        } else {
          il[0] = remapL[l], il[1] = cl + k1, il[2] = cl + k2;
          il += 3;
          iu[0] = cu + k1, iu[1] = remapU[b], iu[2] = remapU[c];
          iu[3] = cu + k1, iu[4] = remapU[c], iu[5] = cu + k2;
          iu += 6;
          capEdges_.push_back({vn + k2, vn + k1});
        }
      } else {
        // One corner on the plane, the other two on opposite sides: one cut point.
        uint32_t z, b, c;
        if (sa == kOn)
          z = va, b = vb, c = vc;
        else if (sb == kOn)
          z = vb, b = vc, c = va;
        else
          z = vc, b = va, c = vb;
        const uint32_t m = CutPoint(b, c);
        // The triangle is split along the line from z to m, one half for each piece. The upper
        // half is z, b, m when b is above, so its edge in the plane runs from m to z.
        if (side[b] == kAbove) {
          iu[0] = remapU[z], iu[1] = remapU[b], iu[2] = cu + m;
          il[0] = remapL[z], il[1] = cl + m, il[2] = remapL[c];
          capEdges_.push_back({vn + m, z});
        } else {
          il[0] = remapL[z], il[1] = remapL[b], il[2] = cl + m;
          iu[0] = remapU[z], iu[1] = cu + m, iu[2] = remapU[c];
          capEdges_.push_back({z, vn + m});
        }
        iu += 3;
        il += 3;
      }
    }
    // Ranges are stored even when empty, so submesh i of a piece still matches source submesh i
    // and its material.
    subL_.push_back({startL, static_cast<uint32_t>(il - idxL) - startL});
    range = {startU, static_cast<uint32_t>(iu - idxU) - startU};
  }
  idxCountU_ = static_cast<size_t>(iu - idxU);
  idxCountL_ = static_cast<size_t>(il - idxL);
  if (badIndices > 0)
    Log::Error(
        Str("[mesh] slice: skipped ", badIndices, " triangles with indices >= vertex count ", n));
  // Both sides can have vertices yet no triangles, for instance when one side's vertices are not
  // used by any index.
  if (idxCountU_ == 0 || idxCountL_ == 0) return false;
  stats_.cutEdges = static_cast<uint32_t>(cutHi_.size());

  // Texture "up" on the cap follows world up (world forward when cutting horizontally).
  const Mat3 toLocal = glm::inverse(a);
  const Vec3 nHat = nl / std::sqrt(nl2);
  // World up is taken into local space and stripped of its part along the normal. If less than a
  // thousandth of its length remains (the test compares squares), the direction is useless and
  // world Z takes its place.
  Vec3 up = toLocal * Vec3(0.0f, 1.0f, 0.0f);
  up -= nHat * glm::dot(up, nHat);
  if (glm::dot(up, up) < 1e-6f * glm::dot(toLocal[1], toLocal[1])) {
    up = toLocal * Vec3(0.0f, 0.0f, 1.0f);
    up -= nHat * glm::dot(up, nHat);
  }
  BuildCap(nHat, up, 1e-5f * glm::length(localBounds.Size()));

  // WritePiece reads the cap data, so the cap comes first. The upper solid lies on the normal's
  // side, so its cap faces the other way.
  WritePiece(mesh, true, -nHat, capRegion, upper);
  WritePiece(mesh, false, nHat, capRegion, lower);
  return true;
}

void MeshSlicer::WritePiece(const Mesh& mesh, bool upperPiece, const Vec3& capNormal,
                            const UvRect& capRegion, Mesh& out) {
  const uint32_t count = upperPiece ? countU_ : countL_;
  const uint32_t* src = upperPiece ? srcU_.Data() : srcL_.Data();
  const uint32_t* remap = upperPiece ? remapU_.Data() : remapL_.Data();
  const uint32_t* idx = upperPiece ? idxU_.Data() : idxL_.Data();
  const size_t idxCount = upperPiece ? idxCountU_ : idxCountL_;
  const std::vector<SubMesh>& subs = upperPiece ? subU_ : subL_;
  const float* dist = dist_.Data();
  const uint32_t cuts = static_cast<uint32_t>(cutHi_.size());
  const uint32_t caps = static_cast<uint32_t>(capPos_.size());
  // With 100 source vertices and 12 cut points, the cap starts at 112. It has vertices of its own
  // because its normals, UVs and colours differ from those of the surface at the same places.
  const uint32_t capBase = count + cuts;
  const size_t total = size_t(capBase) + caps;

  out.positions.resize(total);
  Vec3* op = out.positions.data();
  for (uint32_t k = 0; k < count; ++k) op[k] = positions_[src[k]];
  // Vertices within the tolerance are moved exactly onto the plane, in both pieces alike, so that
  // they meet the flat cap. They belong to both pieces, so their remap entry is valid in either.
  for (uint32_t v : onPlane_) op[remap[v]] = positions_[v] - dist[v] * snapStep_;
  std::copy(cutPos_.begin(), cutPos_.end(), op + count);
  std::copy(capPos_.begin(), capPos_.end(), op + capBase);

  if (mesh.HasNormals()) {
    out.normals.resize(total);
    Vec3* on = out.normals.data();
    const Vec3* sn = mesh.normals.data();
    for (uint32_t k = 0; k < count; ++k) on[k] = sn[src[k]];
    for (uint32_t k = 0; k < cuts; ++k) {
      Vec3 nrm = sn[cutHi_[k]] + (sn[cutLo_[k]] - sn[cutHi_[k]]) * cutT_[k];
      float len2 = glm::dot(nrm, nrm);
      // Opposite normals can cancel out halfway; the upper end's normal is then used instead of
      // dividing by almost zero.
      on[count + k] = len2 > 1e-20f ? nrm / std::sqrt(len2) : sn[cutHi_[k]];
    }
    std::fill(on + capBase, on + total, capNormal);
  } else {
    // The output may be a mesh filled by an earlier slice, so an attribute the source lacks has to
    // be emptied.
    out.normals.clear();
  }

  if (mesh.HasUvs()) {
    out.uvs.resize(total);
    Vec2* ou = out.uvs.data();
    const Vec2* su = mesh.uvs.data();
    for (uint32_t k = 0; k < count; ++k) ou[k] = su[src[k]];
    for (uint32_t k = 0; k < cuts; ++k)
      ou[count + k] = su[cutHi_[k]] + (su[cutLo_[k]] - su[cutHi_[k]]) * cutT_[k];
    const Vec2 extent = capMax_ - capMin_;
    // The outline's bounding rectangle is stretched over the cap region: between (1, 0) and (3,
    // 4), point (2, 1) maps to (0.5, 0.25). An axis without extent uses the middle.
    const Vec2 scale(extent.x > 0.0f ? 1.0f / extent.x : 0.0f,
                     extent.y > 0.0f ? 1.0f / extent.y : 0.0f);
    for (uint32_t k = 0; k < caps; ++k) {
      Vec2 unit = (Vec2(cap2d_[k]) - capMin_) * scale;
      if (extent.x <= 0.0f) unit.x = 0.5f;
      if (extent.y <= 0.0f) unit.y = 0.5f;
      ou[capBase + k] = capRegion.Map(unit);
    }
  } else {
    out.uvs.clear();
  }

  if (mesh.HasColors()) {
    out.colors.resize(total);
    Color* oc = out.colors.data();
    const Color* sc = mesh.colors.data();
    for (uint32_t k = 0; k < count; ++k) oc[k] = sc[src[k]];
    for (uint32_t k = 0; k < cuts; ++k) {
      const Color& h = sc[cutHi_[k]];
      const Color& l = sc[cutLo_[k]];
      float t = cutT_[k];
      oc[count + k] = Color(h.r + (l.r - h.r) * t, h.g + (l.g - h.g) * t, h.b + (l.b - h.b) * t,
                            h.a + (l.a - h.a) * t);
    }
    std::fill(oc + capBase, oc + total, Color::White());
  } else {
    out.colors.clear();
  }

  const size_t capIdx = capTris_.size();
  out.indices.resize(idxCount + capIdx);
  uint32_t* oi = out.indices.data();
  if (idxCount > 0) std::memcpy(oi, idx, idxCount * sizeof(uint32_t));
  // Cap triangles are counter-clockwise about +n: as they are for the lower piece, whose cap
  // faces +n; turned over for the upper piece.
  uint32_t* ci = oi + idxCount;
  for (size_t t = 0; t < capIdx; t += 3) {
    // For cap triangle 0, 1, 2 and a base of 112, the lower piece gets 112, 113, 114 and the upper
    // 112, 114, 113.
    ci[t] = capBase + capTris_[t];
    ci[t + 1] = capBase + capTris_[t + (upperPiece ? 2 : 1)];
    ci[t + 2] = capBase + capTris_[t + (upperPiece ? 1 : 2)];
  }

  // The cap is the last submesh, after one for each source range, and is there even if it has no
  // triangles.
  out.submeshes.resize(subs.size() + 1);
  std::copy(subs.begin(), subs.end(), out.submeshes.begin());
  out.submeshes.back() = {static_cast<uint32_t>(idxCount), static_cast<uint32_t>(capIdx)};

  // Bounds are taken from the final positions, after the snap to the plane, and include vertices
  // that no triangle uses.
  Bounds b = Bounds::Empty();
  for (size_t k = 0; k < total; ++k) b.Encapsulate(op[k]);
  out.bounds = b;
}

}  // namespace carvex
