/*
 * Turns a flat outline with holes into a solid along Z. MakeExtrusion first cleans the loops and
 * fixes their winding so that the material lies to the left of each edge, which the offset and
 * normal steps rely on. It then describes the wall's cross-section as rings from front to back and
 * sweeps them round each loop. The loops of the first ring are triangulated once to fill both end
 * faces. Walls and faces keep separate vertices, so each has its own normals and UVs.
 */
#include "engine/mesh/extrusion_builder.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/mesh/polygon_triangulator.h"

namespace carvex {

namespace {

/// One ring of the wall, front to back: how far the outline is moved in, at which depth, and the
/// wall's shading normal there (outward part, Z part). Two rings at one place make a hard edge.
struct WallRing {
  float inset, z;
  float nOut, nz;
  // Share of the profile's length, filled in once all rings are known.
  float v = 0.0f;
};

// Shoelace sum, positive for a counter-clockwise loop: the square (0,0), (1,0), (1,1), (0,1) gives
// +1. Doubles limit the rounding when large products cancel.
double SignedArea(const std::vector<Vec2>& loop) {
  double a = 0.0;
  for (size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++)
    a += double(loop[j].x) * loop[i].y - double(loop[i].x) * loop[j].y;
  return 0.5 * a;
}

// Drops non-finite points and repeats of the previous point, then closing points equal to the
// first, since loops close implicitly: (0,0), (1,0), (1,1), (0,0) keeps three points. Equal points
// that are not neighbours stay.
std::vector<Vec2> CleanLoop(const std::vector<Vec2>& in) {
  std::vector<Vec2> out;
  for (const Vec2& p : in) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    if (out.empty() || out.back() != p) out.push_back(p);
  }
  while (out.size() > 1 && out.back() == out.front()) out.pop_back();
  return out;
}

// A quarter turn counter-clockwise: (1,0) becomes (0,1).
Vec2 LeftOf(const Vec2& d) {
  return Vec2(-d.y, d.x);
}

Vec2 EdgeDir(const std::vector<Vec2>& loop, size_t i) {
  Vec2 d = loop[(i + 1) % loop.size()] - loop[i];
  float len = glm::length(d);
  // An edge too short to measure gets an arbitrary unit direction, which avoids a division by
  // zero.
  return len > 0.0f ? d / len : Vec2(1.0f, 0.0f);
}

/// The loop moved `inset` to the left of its edges (into the material for a counter-clockwise
/// outline and a clockwise hole), corners mitred, the miter limited to four times the inset.
std::vector<Vec2> Offset(const std::vector<Vec2>& loop, float inset) {
  const size_t n = loop.size();
  std::vector<Vec2> out(n);
  for (size_t i = 0; i < n; ++i) {
    // Copies the points exactly, so rings on the outline carry no rounding.
    if (inset == 0.0f) {
      out[i] = loop[i];
      continue;
    }
    Vec2 l1 = LeftOf(EdgeDir(loop, (i + n - 1) % n));
    Vec2 l2 = LeftOf(EdgeDir(loop, i));
    Vec2 m = l1 + l2;
    float len = glm::length(m);
    // Where the path doubles back the two normals cancel, so the next edge's normal stands in.
    m = len > 1e-6f ? m / len : l2;
    // The dot product is the cosine of half the turn; dividing by it moves both edges by the full
    // inset. At corner (1,0) of the unit square, inset 0.1 gives (0.9, 0.1).
    out[i] = loop[i] + m * (inset / std::max(glm::dot(m, l2), 0.25f));
  }
  return out;
}

}  // namespace

Mesh MakeExtrusion(const ExtrusionDesc& desc) {
  // Counts raw points before cleaning, so duplicates and non-finite points use up the limit too.
  size_t pointCount = desc.outline.size();
  for (const auto& hole : desc.holes) pointCount += hole.size();
  if (pointCount > kMaxOutlinePoints) {
    Log::Error(Str("[mesh] extrusion of ", pointCount, " outline points is above the limit of ",
                   kMaxOutlinePoints, "; no mesh"));
    return Mesh{};
  }
  std::vector<std::vector<Vec2>> loops;
  loops.push_back(CleanLoop(desc.outline));
  double outerArea = loops[0].size() >= 3 ? SignedArea(loops[0]) : 0.0;
  if (loops[0].size() < 3 || std::abs(outerArea) < 1e-12) {
    Log::Warning(
        Str("[mesh] extrusion outline encloses no area (", loops[0].size(), " distinct points)"));
    return Mesh{};
  }
  if (outerArea < 0.0) std::reverse(loops[0].begin(), loops[0].end());
  for (const auto& hole : desc.holes) {
    std::vector<Vec2> h = CleanLoop(hole);
    if (h.size() < 3 || std::abs(SignedArea(h)) < 1e-12) {
      Log::Warning("[mesh] extrusion hole with no area skipped");
      continue;
    }
    // Holes run opposite to the outline, so left of their edges is again material and the same
    // wall code serves both.
    if (SignedArea(h) > 0.0) std::reverse(h.begin(), h.end());
    loops.push_back(std::move(h));
  }

  float depth = desc.depth;
  // Written as a negated test so that NaN is caught too.
  if (!(depth > 0.0f) || !std::isfinite(depth)) {
    Log::Warning(Str("[mesh] extrusion depth ", depth, " is not positive, using 0.1"));
    depth = 0.1f;
  }
  const float h = 0.5f * depth;
  // At bevel == h the two slopes meet at z = 0 and the straight wall between them has no height.
  float bevel = std::isfinite(desc.bevel) ? std::clamp(desc.bevel, 0.0f, h) : 0.0f;
  if (bevel != desc.bevel)
    Log::Warning(Str("[mesh] extrusion bevel ", desc.bevel, " clamped to ", bevel));
  int segments = std::max(desc.bevelSegments, 1);
  if (segments > kMaxBevelSegments) {
    Log::Error(Str("[mesh] extrusion bevel segments ", segments, " is above the limit of ",
                   kMaxBevelSegments, "; using ", kMaxBevelSegments));
    segments = kMaxBevelSegments;
  }

  std::vector<WallRing> rings;
  if (bevel <= 0.0f) {
    rings = {{0, -h, 1, 0}, {0, h, 1, 0}};
  } else if (segments == 1) {
    // Both parts of a unit normal at 45 degrees. Each doubled ring pairs the slope's normal with
    // the wall's.
    const float c = std::sqrt(0.5f);
    rings = {{bevel, -h, c, -c},   {0, -h + bevel, c, -c}, {0, -h + bevel, 1, 0},
             {0, h - bevel, 1, 0}, {0, h - bevel, c, c},   {bevel, h, c, c}};
  } else {
    // A quarter circle from face to wall. With h = 0.5, bevel 0.1 and two segments, the rings sit
    // at inset 0.1, 0.029 and 0 and z -0.5, -0.471 and -0.4. The last step uses exact values, so
    // the wall's normal has no Z part.
    for (int i = 0; i <= segments; ++i) {
      float a = 0.5f * kPi * float(i) / float(segments);
      float s = i == segments ? 1.0f : std::sin(a), c = i == segments ? 0.0f : std::cos(a);
      rings.push_back({bevel * (1 - s), -h + bevel * (1 - c), s, -c});
    }
    // Counts down so that the rings carry on front to back, from the wall to the back face.
    for (int i = segments; i >= 0; --i) {
      float a = 0.5f * kPi * float(i) / float(segments);
      float s = i == segments ? 1.0f : std::sin(a), c = i == segments ? 0.0f : std::cos(a);
      rings.push_back({bevel * (1 - s), h - bevel * (1 - c), s, c});
    }
  }
  float profileLength = 0.0f;
  for (size_t j = 1; j < rings.size(); ++j) {
    // Doubled rings add no length and so share one V. With depth 0.4 and a 0.1 chamfer, the
    // straight wall spans V 0.29 to 0.71.
    profileLength += std::hypot(rings[j].inset - rings[j - 1].inset, rings[j].z - rings[j - 1].z);
    rings[j].v = profileLength;
  }
  for (WallRing& r : rings) r.v = profileLength > 0.0f ? r.v / profileLength : 0.0f;

  Mesh m;
  const float cosSmooth = std::cos(std::clamp(desc.smoothAngle, 0.0f, 180.0f) * kDeg2Rad);
  std::vector<std::vector<Vec2>> ringLoops(rings.size());
  std::vector<std::vector<Vec2>> frontLoops(loops.size());

  for (size_t l = 0; l < loops.size(); ++l) {
    const std::vector<Vec2>& loop = loops[l];
    const size_t n = loop.size();
    // Neighbouring rings with the same inset reuse the same points, so no gap can open between
    // them.
    for (size_t j = 0; j < rings.size(); ++j)
      ringLoops[j] = (j > 0 && rings[j].inset == rings[j - 1].inset) ? ringLoops[j - 1]
                                                                     : Offset(loop, rings[j].inset);
    frontLoops[l] = ringLoops.front();

    // Outward normals of the edges, and of the corners where the outline is smooth.
    std::vector<Vec2> edgeOut(n), cornerOut(n);
    for (size_t i = 0; i < n; ++i) edgeOut[i] = -LeftOf(EdgeDir(loop, i));
    for (size_t i = 0; i < n; ++i) {
      Vec2 before = edgeOut[(i + n - 1) % n], after = edgeOut[i];
      Vec2 avg = before + after;
      // With the default 30 degrees, a regular 16-gon (22.5 per corner) is smooth and an octagon
      // (45) is hard. The length test guards against opposite normals, which have no average.
      cornerOut[i] = glm::dot(before, after) >= cosSmooth && glm::dot(avg, avg) > 1e-12f
                         ? glm::normalize(avg)
                         : Vec2(0.0f);  // hard corner: each wall keeps its own normal
    }
    double perimeter = 0.0;
    // Measured on the loop before insetting, so a corner has the same U on every ring.
    for (size_t i = 0; i < n; ++i) perimeter += glm::length(loop[(i + 1) % n] - loop[i]);

    double along = 0.0;
    for (size_t i = 0; i < n; ++i) {
      const size_t i2 = (i + 1) % n;
      const float u0 = float(along / perimeter);
      along += glm::length(loop[i2] - loop[i]);
      // Adds the same lengths in the same order as the perimeter, so the last edge ends at exactly
      // 1.
      const float u1 = float(along / perimeter);
      const Vec2 o0 = cornerOut[i] != Vec2(0.0f) ? cornerOut[i] : edgeOut[i];
      const Vec2 o1 = cornerOut[i2] != Vec2(0.0f) ? cornerOut[i2] : edgeOut[i];
      // Each edge gets its own two vertices per ring: ring j's are base + 2j and base + 2j + 1.
      const uint32_t base = static_cast<uint32_t>(m.positions.size());
      for (size_t j = 0; j < rings.size(); ++j) {
        const WallRing& r = rings[j];
        const Vec2 p0 = ringLoops[j][i], p1 = ringLoops[j][i2];
        m.positions.emplace_back(p0.x, p0.y, r.z);
        m.positions.emplace_back(p1.x, p1.y, r.z);
        m.normals.push_back(glm::normalize(Vec3(o0 * r.nOut, r.nz)));
        m.normals.push_back(glm::normalize(Vec3(o1 * r.nOut, r.nz)));
        m.uvs.emplace_back(u0, r.v);
        m.uvs.emplace_back(u1, r.v);
      }
      for (uint32_t j = 0; j + 1 < rings.size(); ++j) {
        // Two rings at one place only change the normal; a strip between them would have no area.
        if (rings[j].inset == rings[j + 1].inset && rings[j].z == rings[j + 1].z) continue;
        const uint32_t a = base + 2 * j, b = a + 1, c = a + 2, d = a + 3;
        // Edge direction crossed with +Z points right of the edge, out of the material.
        m.indices.insert(m.indices.end(), {a, b, c, b, d, c});
      }
    }
  }

  // Front and back faces: the outline at the bevel's inset, filled once and used twice.
  std::vector<glm::dvec2> points;
  // Loop k spans loopOff[k] to loopOff[k + 1]: a square with a triangular hole gives 0, 4, 7.
  std::vector<uint32_t> loopIdx, loopOff{0};
  Vec2 lo(3.4e38f), hi(-3.4e38f);
  for (const auto& loop : frontLoops) {
    for (const Vec2& p : loop) {
      loopIdx.push_back(static_cast<uint32_t>(points.size()));
      points.emplace_back(p);
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    loopOff.push_back(static_cast<uint32_t>(loopIdx.size()));
  }
  std::vector<uint32_t> tris;
  PolygonTriangulator triangulator;
  if (!triangulator.Triangulate(points, loopIdx, loopOff, tris))
    Log::Warning("[mesh] extrusion outline crosses itself; its faces may be incomplete");
  const Vec2 size = glm::max(hi - lo, Vec2(1e-12f));
  for (int face = 0; face < 2; ++face) {
    const float z = face == 0 ? -h : h;
    const uint32_t base = static_cast<uint32_t>(m.positions.size());
    // Visits the points in the order they were given to the triangulator, so base plus a triangle
    // index finds the right vertex.
    for (const auto& loop : frontLoops) {
      for (const Vec2& p : loop) {
        m.positions.emplace_back(p.x, p.y, z);
        m.normals.emplace_back(0.0f, 0.0f, face == 0 ? -1.0f : 1.0f);
        Vec2 t = (p - lo) / size;
        m.uvs.emplace_back(face == 0 ? t.x : 1.0f - t.x, t.y);
      }
    }
    // The filled triangles turn counter-clockwise about +Z: the back face as they are.
    for (size_t t = 0; t < tris.size(); t += 3) {
      // Swapping two corners turns the front triangles to face -Z.
      if (face == 0)
        m.indices.insert(m.indices.end(), {base + tris[t], base + tris[t + 2], base + tris[t + 1]});
      else
        m.indices.insert(m.indices.end(), {base + tris[t], base + tris[t + 1], base + tris[t + 2]});
    }
  }
  m.submeshes.assign(1, {0, static_cast<uint32_t>(m.indices.size())});
  m.RecalculateBounds();
  return m;
}

}  // namespace carvex
