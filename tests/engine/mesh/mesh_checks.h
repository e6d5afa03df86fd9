#pragma once
// Geometry checks shared by the mesh tests.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "engine/mesh/mesh.h"

namespace carvex::testing {

/// Empty when the surface is closed and consistently wound: after welding equal positions, each
/// directed edge a->b occurs exactly once and so does b->a. Otherwise the first problem found.
/// With `touching`, a solid that touches itself along an edge (two wedges meeting at a groove's
/// floor) may use that edge twice: each direction then as often as the other.
/// (Flat open-addressing tables: the slicer's property test runs this on thousands of pieces,
/// in sanitized Debug builds too.)
inline std::string ClosureProblem(const Mesh& m, bool touching = false) {
  auto tableSize = [](size_t n) {
    size_t size = 16;
    while (size < 2 * n) size *= 2;
    return size;
  };
  auto mix = [](uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return h;
  };
  constexpr uint32_t kFree = 0xffffffffu;

  // Weld by exact position (-0 and +0 are one point).
  const size_t n = m.positions.size();
  std::vector<Vec3> at;
  std::vector<uint32_t> weld(n);
  {
    const size_t size = tableSize(n);
    std::vector<uint32_t> slots(size, kFree);
    for (size_t i = 0; i < n; ++i) {
      const Vec3 p = m.positions[i] + Vec3(0.0f);
      uint32_t x, y, z;
      std::memcpy(&x, &p.x, 4);
      std::memcpy(&y, &p.y, 4);
      std::memcpy(&z, &p.z, 4);
      size_t h = mix((uint64_t(x) << 32 | y) ^ (uint64_t(z) * 0x9E3779B97F4A7C15ULL)) & (size - 1);
      while (slots[h] != kFree && at[slots[h]] != p) h = (h + 1) & (size - 1);
      if (slots[h] == kFree) {
        slots[h] = static_cast<uint32_t>(at.size());
        at.push_back(p);
      }
      weld[i] = slots[h];
    }
  }

  // Count directed edges.
  const size_t size = tableSize(m.indices.size());
  std::vector<uint64_t> keys(size);
  std::vector<uint32_t> counts(size, 0);
  auto slot = [&](uint64_t e) {
    size_t h = mix(e) & (size - 1);
    while (counts[h] != 0 && keys[h] != e) h = (h + 1) & (size - 1);
    return h;
  };
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3)
    for (int e = 0; e < 3; ++e) {
      uint64_t a = weld[m.indices[t + e]], b = weld[m.indices[t + (e + 1) % 3]];
      if (a == b) return "triangle " + std::to_string(t / 3) + " has a collapsed edge";
      size_t h = slot(a << 32 | b);
      keys[h] = a << 32 | b;
      ++counts[h];
    }
  for (size_t h = 0; h < size; ++h) {
    if (counts[h] == 0) continue;
    const uint64_t e = keys[h];
    const size_t t = slot((e << 32) | (e >> 32));
    const uint32_t uses = counts[h], twins = counts[t];
    if (touching ? uses != twins : uses != 1 || twins != 1) {
      auto str = [](const Vec3& v) {
        return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) +
               ")";
      };
      return "edge " + str(at[e >> 32]) + " -> " + str(at[e & 0xffffffffu]) + " used " +
             std::to_string(uses) + " times, reverse " + std::to_string(twins);
    }
  }
  return {};
}

/// Smallest triangle area relative to the square of the mesh's size.
inline double SmallestRelativeArea(const Mesh& m) {
  double size = glm::length(glm::dvec3(m.bounds.Size()));
  double smallest = 1e300;
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    glm::dvec3 a(m.positions[m.indices[t]]), b(m.positions[m.indices[t + 1]]),
        c(m.positions[m.indices[t + 2]]);
    smallest = std::min(smallest, 0.5 * glm::length(glm::cross(b - a, c - a)) / (size * size));
  }
  return smallest;
}

/// Number of triangles whose vertex normals disagree with their winding (dot < 0).
inline int NormalsAgainstWinding(const Mesh& m, int submesh = -1) {
  size_t start = 0, end = m.indices.size();
  if (submesh >= 0) {
    start = m.submeshes[submesh].indexStart;
    end = start + m.submeshes[submesh].indexCount;
  }
  int bad = 0;
  for (size_t t = start; t + 2 < end; t += 3) {
    const Vec3& a = m.positions[m.indices[t]];
    Vec3 f = glm::cross(m.positions[m.indices[t + 1]] - a, m.positions[m.indices[t + 2]] - a);
    for (int k = 0; k < 3; ++k)
      if (glm::dot(f, m.normals[m.indices[t + k]]) < 0.0f) {
        ++bad;
        break;
      }
  }
  return bad;
}

}  // namespace carvex::testing
