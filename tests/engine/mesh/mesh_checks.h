#pragma once
// Geometry checks shared by the mesh tests.

#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/mesh/mesh.h"

namespace carvex::testing {

/// Empty when the surface is closed and consistently wound: after welding equal positions, each
/// directed edge a->b occurs exactly once and so does b->a. Otherwise the first problem found.
inline std::string ClosureProblem(const Mesh& m) {
  auto key = [](const Vec3& p) {
    Vec3 q = p + Vec3(0.0f);
    return std::make_tuple(q.x, q.y, q.z);
  };
  std::map<std::tuple<float, float, float>, int> ids;
  std::vector<int> weld(m.positions.size());
  std::vector<Vec3> at;
  for (size_t i = 0; i < m.positions.size(); ++i) {
    auto [it, added] = ids.emplace(key(m.positions[i]), int(ids.size()));
    if (added) at.push_back(m.positions[i]);
    weld[i] = it->second;
  }
  std::map<std::pair<int, int>, int> directed;
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3)
    for (int e = 0; e < 3; ++e) {
      int a = weld[m.indices[t + e]], b = weld[m.indices[t + (e + 1) % 3]];
      if (a == b) return "triangle " + std::to_string(t / 3) + " has a collapsed edge";
      ++directed[{a, b}];
    }
  for (const auto& [edge, count] : directed) {
    auto twin = directed.find({edge.second, edge.first});
    int twins = twin == directed.end() ? 0 : twin->second;
    if (count != 1 || twins != 1) {
      auto str = [](const Vec3& v) {
        return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) +
               ")";
      };
      return "edge " + str(at[edge.first]) + " -> " + str(at[edge.second]) + " used " +
             std::to_string(count) + " times, reverse " + std::to_string(twins);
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
