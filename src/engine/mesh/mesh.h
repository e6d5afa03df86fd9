#pragma once
// Mesh: triangle geometry in the object's local space (metres), as flat arrays ready to upload.
//
// Channels: `positions` always; `normals`, `uvs` and `colors` are either empty (absent) or hold
// one entry per position. `indices` holds triangle lists; `submeshes` split them into ranges that
// are drawn with one material each (submesh i with the renderer's material i).
//
// Winding: for a triangle (a, b, c), cross(b - a, c - a) points out of the surface, the same way
// as the vertex normals. Builders and the slicer keep that rule.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/math/math.h"
#include "engine/mesh/bounds.h"

namespace carvex {

/// A range of `Mesh::indices` drawn with one material; `indexCount` is a multiple of 3.
struct SubMesh {
  uint32_t indexStart = 0;
  uint32_t indexCount = 0;
  friend bool operator==(const SubMesh&, const SubMesh&) = default;
};

class Mesh {
 public:
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Vec2> uvs;
  std::vector<Color> colors;
  std::vector<uint32_t> indices;
  std::vector<SubMesh> submeshes;
  /// Local-space box around `positions`; kept current by builders and the slicer, and by
  /// RecalculateBounds after editing positions by hand.
  Bounds bounds = Bounds::Empty();

  size_t VertexCount() const { return positions.size(); }
  size_t TriangleCount() const { return indices.size() / 3; }
  bool HasNormals() const { return !normals.empty() && normals.size() == positions.size(); }
  bool HasUvs() const { return !uvs.empty() && uvs.size() == positions.size(); }
  bool HasColors() const { return !colors.empty() && colors.size() == positions.size(); }

  /// Empties every array, keeping their capacity for reuse.
  void Clear();
  void RecalculateBounds();
  /// Area-weighted smooth normals from the triangles (vertices shared by index only).
  void RecalculateNormals();
  /// Makes the whole index list one submesh when none is given.
  void EnsureSubmesh();

  /// True when the arrays agree: channel sizes, indices in range, submesh ranges inside
  /// `indices` and made of whole triangles. Logs the first problem found when `log` is set.
  bool IsValid(bool log = false) const;

  /// Enclosed volume (cubic metres) by the divergence theorem; meaningful for closed meshes.
  double Volume() const;
  /// Total triangle area (square metres), of one submesh or (-1) of all.
  double Area(int submesh = -1) const;
};

}  // namespace carvex
