/*
 * Maintains, checks and measures triangle geometry held in public arrays. Callers may edit those
 * arrays freely, so the normal, volume and area loops skip triangles whose indices run past the
 * positions, while IsValid reports them. Nothing is refreshed on its own: after positions change,
 * the bounds and normals must be recalculated by call.
 */
#include "engine/mesh/mesh.h"

#include "engine/core/log.h"

namespace carvex {

void Mesh::Clear() {
  positions.clear();
  normals.clear();
  uvs.clear();
  colors.clear();
  indices.clear();
  submeshes.clear();
  bounds = Bounds::Empty();
}

void Mesh::RecalculateBounds() {
  Bounds b = Bounds::Empty();
  for (const Vec3& p : positions) b.Encapsulate(p);
  bounds = b;
}

void Mesh::RecalculateNormals() {
  // Sizes the channel to the positions, replacing any old normals.
  normals.assign(positions.size(), Vec3(0.0f));
  const size_t n = positions.size();
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
    if (a >= n || b >= n || c >= n) continue;
    // The unnormalised cross product weights each face by its area.
    Vec3 f = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
    normals[a] += f;
    normals[b] += f;
    normals[c] += f;
  }
  for (Vec3& v : normals) {
    float len = glm::length(v);
    // Vertices without a usable triangle, or whose faces cancel out, get +Y instead of a division
    // by zero.
    v = len > 0.0f ? v / len : Vec3(0.0f, 1.0f, 0.0f);
  }
}

void Mesh::EnsureSubmesh() {
  if (submeshes.empty() && !indices.empty())
    submeshes.push_back({0, static_cast<uint32_t>(indices.size() / 3 * 3)});
}

bool Mesh::IsValid(bool log) const {
  auto fail = [&](const std::string& what) {
    if (log) Log::Warning(Str("[mesh] invalid mesh: ", what));
    return false;
  };
  const size_t n = positions.size();
  if (!normals.empty() && normals.size() != n)
    return fail(Str(normals.size(), " normals for ", n, " positions"));
  if (!uvs.empty() && uvs.size() != n) return fail(Str(uvs.size(), " uvs for ", n, " positions"));
  if (!colors.empty() && colors.size() != n)
    return fail(Str(colors.size(), " colours for ", n, " positions"));
  if (indices.size() % 3 != 0) return fail(Str(indices.size(), " indices is not whole triangles"));
  for (size_t i = 0; i < indices.size(); ++i)
    if (indices[i] >= n) return fail(Str("index ", indices[i], " at ", i, " >= vertex count ", n));
  for (size_t s = 0; s < submeshes.size(); ++s) {
    const SubMesh& sm = submeshes[s];
    // Adding as size_t keeps a large start plus count from wrapping at 32 bits.
    if (sm.indexCount % 3 != 0 || size_t(sm.indexStart) + sm.indexCount > indices.size())
      return fail(Str("submesh ", s, " range ", sm.indexStart, "+", sm.indexCount, " outside ",
                      indices.size(), " indices"));
  }
  return true;
}

double Mesh::Volume() const {
  double v = 0.0;
  const size_t n = positions.size();
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
    if (a >= n || b >= n || c >= n) continue;
    glm::dvec3 pa(positions[a]), pb(positions[b]), pc(positions[c]);
    // Six times the signed volume of the tetrahedron from the origin to the triangle. In a closed
    // mesh the parts outside cancel, wherever the origin lies; inward winding makes the result
    // negative.
    v += glm::dot(pa, glm::cross(pb, pc));
  }
  return v / 6.0;
}

double Mesh::Area(int submesh) const {
  size_t start = 0, end = indices.size();
  // A negative number keeps the whole index list; one past the last submesh measures 0.
  if (submesh >= 0) {
    if (size_t(submesh) >= submeshes.size()) return 0.0;
    start = submeshes[submesh].indexStart;
    // Cuts a range that overruns the list, so the loop stays inside the indices.
    end = std::min(indices.size(), start + submeshes[submesh].indexCount);
  }
  double area = 0.0;
  const size_t n = positions.size();
  for (size_t i = start; i + 2 < end; i += 3) {
    uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
    if (a >= n || b >= n || c >= n) continue;
    glm::dvec3 pa(positions[a]), pb(positions[b]), pc(positions[c]);
    area += 0.5 * glm::length(glm::cross(pb - pa, pc - pa));
  }
  return area;
}

}  // namespace carvex
