#include "engine/mesh/mesh_builder.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace carvex {

namespace {

constexpr float kTwoPi = 2.0f * kPi;

/// One point of a solid of revolution's profile, with its shading normal in the (radius,
/// height) plane. Two consecutive points at the same place make a hard edge.
struct ProfilePoint {
  float r, y;    ///< radius and height
  float nr, ny;  ///< normal, outward
  float v;       ///< texture V
};

int AtLeast(int value, int minimum, const char* what) {
  if (value >= minimum) return value;
  Log::Warning(Str("[mesh] ", what, " ", value, " raised to ", minimum));
  return minimum;
}

/// A count in [minimum, maximum]: below is raised (a warning), above is an error and lowered.
int Within(int value, int minimum, int maximum, const char* what) {
  if (value > maximum) {
    Log::Error(Str("[mesh] ", what, " ", value, " is above the limit of ", maximum, "; using ", maximum));
    return maximum;
  }
  return AtLeast(value, minimum, what);
}

float Positive(float value, float fallback, const char* what) {
  if (value > 0.0f && std::isfinite(value)) return value;
  Log::Warning(Str("[mesh] ", what, " ", value, " is not positive, using ", fallback));
  return fallback;
}

void Finish(Mesh& m) {
  m.submeshes.assign(1, {0, static_cast<uint32_t>(m.indices.size())});
  m.RecalculateBounds();
}

/// Turns a profile about the Y axis. The profile runs bottom to top with the solid on its left
/// in the (radius, height) plane; points on the axis become poles (one vertex per segment so
/// each gets its own U). U runs with the angle from +X toward +Z, V as given.
void Revolve(Mesh& m, const std::vector<ProfilePoint>& profile, int segments) {
  const uint32_t s = static_cast<uint32_t>(segments);
  std::vector<uint32_t> first(profile.size());
  std::vector<float> cosA(s + 1), sinA(s + 1);
  for (uint32_t k = 0; k <= s; ++k) {
    float a = kTwoPi * float(k) / float(s);
    cosA[k] = k == s ? 1.0f : std::cos(a);
    sinA[k] = k == s ? 0.0f : std::sin(a);
  }
  for (size_t j = 0; j < profile.size(); ++j) {
    const ProfilePoint& p = profile[j];
    first[j] = static_cast<uint32_t>(m.positions.size());
    if (p.r <= 0.0f) {
      for (uint32_t k = 0; k < s; ++k) {
        float a = kTwoPi * (float(k) + 0.5f) / float(s);
        m.positions.emplace_back(0.0f, p.y, 0.0f);
        m.normals.push_back(glm::normalize(Vec3(p.nr * std::cos(a), p.ny, p.nr * std::sin(a))));
        m.uvs.emplace_back((float(k) + 0.5f) / float(s), p.v);
      }
    } else {
      for (uint32_t k = 0; k <= s; ++k) {
        m.positions.emplace_back(p.r * cosA[k], p.y, p.r * sinA[k]);
        m.normals.push_back(glm::normalize(Vec3(p.nr * cosA[k], p.ny, p.nr * sinA[k])));
        m.uvs.emplace_back(float(k) / float(s), p.v);
      }
    }
  }
  for (size_t j = 0; j + 1 < profile.size(); ++j) {
    const ProfilePoint& p0 = profile[j];
    const ProfilePoint& p1 = profile[j + 1];
    if (p0.r == p1.r && p0.y == p1.y) continue;  // hard edge: two rings at one place
    const bool pole0 = p0.r <= 0.0f, pole1 = p1.r <= 0.0f;
    if (pole0 && pole1) continue;
    const uint32_t a = first[j], b = first[j + 1];
    for (uint32_t k = 0; k < s; ++k) {
      if (pole0) {
        m.indices.insert(m.indices.end(), {a + k, b + k, b + k + 1});
      } else if (pole1) {
        m.indices.insert(m.indices.end(), {a + k, b + k, a + k + 1});
      } else {
        m.indices.insert(m.indices.end(), {a + k, b + k, a + k + 1});
        m.indices.insert(m.indices.end(), {a + k + 1, b + k, b + k + 1});
      }
    }
  }
}

/// Sets V of each profile point to its share of the profile's length.
void ArcLengthV(std::vector<ProfilePoint>& profile) {
  float total = 0.0f;
  std::vector<float> at(profile.size(), 0.0f);
  for (size_t j = 1; j < profile.size(); ++j) {
    total += std::hypot(profile[j].r - profile[j - 1].r, profile[j].y - profile[j - 1].y);
    at[j] = total;
  }
  for (size_t j = 0; j < profile.size(); ++j) profile[j].v = total > 0.0f ? at[j] / total : 0.0f;
}

}  // namespace

Mesh MakeBox(const BoxDesc& desc) {
  Mesh m;
  const int n = Within(desc.subdivisions, 1, kMaxBoxSubdivisions, "box subdivisions");
  const Vec3 h(Positive(desc.size.x, 1.0f, "box size x") * 0.5f,
               Positive(desc.size.y, 1.0f, "box size y") * 0.5f,
               Positive(desc.size.z, 1.0f, "box size z") * 0.5f);
  // Per face: outward normal, texture right and up as seen from outside (the engine's frame is
  // left-handed, so right x up = -normal numerically).
  struct Face {
    Vec3 normal, right, up;
  };
  const Face faces[6] = {
      {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
      {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
  };
  auto axisOf = [](const Vec3& v) { return v.x != 0 ? 0 : (v.y != 0 ? 1 : 2); };
  // Grid coordinates along each axis, computed once: faces meeting at an edge then share
  // bit-identical points there, whichever way they run.
  std::vector<float> grid[3];
  for (int axis = 0; axis < 3; ++axis)
    for (int k = 0; k <= n; ++k)
      grid[axis].push_back(k == n ? h[axis] : -h[axis] + 2.0f * h[axis] * float(k) / float(n));
  const uint32_t row = static_cast<uint32_t>(n + 1);
  m.positions.reserve(6 * row * row);
  m.normals.reserve(6 * row * row);
  m.uvs.reserve(6 * row * row);
  m.indices.reserve(6 * 6 * n * n);
  for (const Face& f : faces) {
    const int an = axisOf(f.normal), ar = axisOf(f.right), au = axisOf(f.up);
    const bool rightPositive = f.right[ar] > 0, upPositive = f.up[au] > 0;
    const uint32_t base = static_cast<uint32_t>(m.positions.size());
    for (int j = 0; j <= n; ++j) {
      for (int i = 0; i <= n; ++i) {
        Vec3 p;
        p[an] = f.normal[an] * h[an];
        p[ar] = grid[ar][rightPositive ? i : n - i];
        p[au] = grid[au][upPositive ? j : n - j];
        m.positions.push_back(p);
        m.normals.push_back(f.normal);
        m.uvs.emplace_back(float(i) / float(n), float(j) / float(n));
      }
    }
    for (uint32_t j = 0; j < uint32_t(n); ++j) {
      for (uint32_t i = 0; i < uint32_t(n); ++i) {
        uint32_t a = base + j * row + i;
        m.indices.insert(m.indices.end(), {a, a + row, a + row + 1, a, a + row + 1, a + 1});
      }
    }
  }
  Finish(m);
  return m;
}

Mesh MakeCylinder(const CylinderDesc& desc) {
  const float r = Positive(desc.radius, 0.5f, "cylinder radius");
  const float h = Positive(desc.height, 1.0f, "cylinder height") * 0.5f;
  const int segments = Within(desc.segments, 3, kMaxSegments, "cylinder segments");
  std::vector<ProfilePoint> profile = {
      {0, -h, 0, -1, 0}, {r, -h, 0, -1, 0}, {r, -h, 1, 0, 0},
      {r, h, 1, 0, 0},   {r, h, 0, 1, 0},   {0, h, 0, 1, 0},
  };
  ArcLengthV(profile);
  Mesh m;
  Revolve(m, profile, segments);
  // The end discs take a flat projection instead of the polar one (unmirrored from outside).
  for (size_t i = 0; i < m.positions.size(); ++i) {
    const Vec3& p = m.positions[i];
    const float ny = m.normals[i].y;
    if (ny > 0.5f)
      m.uvs[i] = Vec2(0.5f + p.x / (2 * r), 0.5f + p.z / (2 * r));
    else if (ny < -0.5f)
      m.uvs[i] = Vec2(0.5f + p.x / (2 * r), 0.5f - p.z / (2 * r));
  }
  Finish(m);
  return m;
}

Mesh MakeSphere(const SphereDesc& desc) {
  const float radius = Positive(desc.radius, 0.5f, "sphere radius");
  const int segments = Within(desc.segments, 3, kMaxSegments, "sphere segments");
  const int rings = Within(desc.rings, 2, kMaxRings, "sphere rings");
  std::vector<ProfilePoint> profile(rings + 1);
  for (int j = 0; j <= rings; ++j) {
    float phi = -0.5f * kPi + kPi * float(j) / float(rings);
    float c = (j == 0 || j == rings) ? 0.0f : std::cos(phi);
    float s = j == 0 ? -1.0f : (j == rings ? 1.0f : std::sin(phi));
    profile[j] = {radius * c, radius * s, c, s, float(j) / float(rings)};
  }
  Mesh m;
  m.positions.reserve(size_t(rings + 1) * (segments + 1));
  m.normals.reserve(m.positions.capacity());
  m.uvs.reserve(m.positions.capacity());
  m.indices.reserve(size_t(6) * segments * (rings - 1));
  Revolve(m, profile, segments);
  Finish(m);
  return m;
}

Mesh MakeCapsule(const CapsuleDesc& desc) {
  const float radius = Positive(desc.radius, 0.25f, "capsule radius");
  float height = Positive(desc.height, 1.0f, "capsule height");
  if (height < 2.0f * radius) {
    Log::Warning(Str("[mesh] capsule height ", height, " raised to twice the radius ", radius));
    height = 2.0f * radius;
  }
  const int segments = Within(desc.segments, 3, kMaxSegments, "capsule segments");
  const int rings = Within(desc.rings, 1, kMaxRings, "capsule rings");
  const float offset = 0.5f * height - radius;  // centre of each half sphere
  std::vector<ProfilePoint> profile;
  for (int half = 0; half < 2; ++half) {
    for (int j = 0; j <= rings; ++j) {
      float phi = half == 0 ? -0.5f * kPi + 0.5f * kPi * float(j) / float(rings)
                            : 0.5f * kPi * float(j) / float(rings);
      bool pole = (half == 0 && j == 0) || (half == 1 && j == rings);
      float c = pole ? 0.0f : std::cos(phi);
      float s = pole ? (half == 0 ? -1.0f : 1.0f) : std::sin(phi);
      if (half == 0 && j == rings) s = 0.0f, c = 1.0f;
      if (half == 1 && j == 0) {
        s = 0.0f, c = 1.0f;
        if (offset <= 0.0f) continue;  // a plain sphere: the equator is already there
      }
      float y = (half == 0 ? -offset : offset) + radius * s;
      profile.push_back({radius * c, y, c, s, 0.0f});
    }
  }
  ArcLengthV(profile);
  Mesh m;
  Revolve(m, profile, segments);
  Finish(m);
  return m;
}

Mesh MakeTorus(const TorusDesc& desc) {
  const float major = Positive(desc.majorRadius, 0.5f, "torus major radius");
  float minor = Positive(desc.minorRadius, 0.15f, "torus minor radius");
  if (minor >= major) {
    Log::Warning(Str("[mesh] torus minor radius ", minor, " must stay below the major ", major));
    minor = 0.5f * major;
  }
  const int majorSegments = Within(desc.majorSegments, 3, kMaxSegments, "torus major segments");
  const int minorSegments = Within(desc.minorSegments, 3, kMaxSegments, "torus minor segments");
  // The tube's cross-section, counter-clockwise in (radius, height) from its outer equator.
  std::vector<ProfilePoint> profile(minorSegments + 1);
  for (int j = 0; j <= minorSegments; ++j) {
    float a = kTwoPi * float(j) / float(minorSegments);
    float c = j == minorSegments ? 1.0f : std::cos(a);
    float s = j == minorSegments ? 0.0f : std::sin(a);
    profile[j] = {major + minor * c, minor * s, c, s, float(j) / float(minorSegments)};
  }
  Mesh m;
  Revolve(m, profile, majorSegments);
  Finish(m);
  return m;
}

Mesh MakeLathe(const LatheDesc& desc) {
  if (desc.profile.size() > kMaxProfilePoints) {
    Log::Error(Str("[mesh] lathe profile of ", desc.profile.size(), " points is above the limit of ",
                   kMaxProfilePoints, "; no mesh"));
    return Mesh{};
  }
  std::vector<Vec2> pts;
  for (Vec2 p : desc.profile) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    p.x = std::max(p.x, 0.0f);
    if (pts.empty() || pts.back() != p) pts.push_back(p);
  }
  if (pts.size() < 2) {
    Log::Warning(Str("[mesh] lathe profile needs two distinct points, got ", pts.size()));
    return Mesh{};
  }
  int segments = Within(desc.segments, 3, kMaxSegments, "lathe segments");
  // Closed along the axis, the profile must run counter-clockwise for outward normals.
  double area = double(pts.back().x) * pts.back().y - double(pts.front().x) * pts.front().y;
  for (size_t j = 0; j + 1 < pts.size(); ++j)
    area += double(pts[j].x) * pts[j + 1].y - double(pts[j + 1].x) * pts[j].y;
  if (area < 0.0) std::reverse(pts.begin(), pts.end());

  const float cosSmooth = std::cos(std::clamp(desc.smoothAngle, 0.0f, 180.0f) * kDeg2Rad);
  auto segNormal = [&](size_t j) {
    Vec2 d = pts[j + 1] - pts[j];
    return glm::normalize(Vec2(d.y, -d.x));
  };
  std::vector<ProfilePoint> profile;
  for (size_t j = 0; j < pts.size(); ++j) {
    const Vec2 p = pts[j];
    if (j == 0 || j + 1 == pts.size()) {
      Vec2 nrm = segNormal(j == 0 ? 0 : j - 1);
      profile.push_back({p.x, p.y, nrm.x, nrm.y, 0.0f});
      continue;
    }
    Vec2 before = segNormal(j - 1), after = segNormal(j);
    if (glm::dot(before, after) >= cosSmooth) {
      Vec2 avg = before + after;
      avg = glm::dot(avg, avg) > 1e-12f ? glm::normalize(avg) : after;
      profile.push_back({p.x, p.y, avg.x, avg.y, 0.0f});
    } else {
      profile.push_back({p.x, p.y, before.x, before.y, 0.0f});
      profile.push_back({p.x, p.y, after.x, after.y, 0.0f});
    }
  }
  ArcLengthV(profile);
  // Every profile point is a ring of segments + 1 vertices; a long profile lowers the segments so
  // the mesh stays within the vertex budget.
  const size_t fit = kMaxMeshVertices / profile.size();
  if (fit < size_t(segments) + 1) {
    const int lowered = std::max(3, static_cast<int>(fit) - 1);
    Log::Error(Str("[mesh] lathe of ", profile.size(), " profile rings and ", segments,
                   " segments is above the limit of ", kMaxMeshVertices, " vertices; using ", lowered,
                   " segments"));
    segments = lowered;
  }
  Mesh m;
  Revolve(m, profile, segments);
  Finish(m);
  return m;
}

}  // namespace carvex
