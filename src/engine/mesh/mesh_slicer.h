#pragma once
// MeshSlicer: cuts a mesh by a world-space plane into two closed pieces.
//
// The mesh is placed in the world by its object's local-to-world matrix; the plane is given in
// world space; the pieces come back in the mesh's local space, so a piece placed at the source
// object's pose lines up exactly with the source. The upper piece is the part on the side the
// plane normal points to. Each piece keeps the source's submeshes (same order, so the same
// materials apply) and gets one more, last submesh: the cap that closes the cut. Cap normals
// face out of their piece; cap UVs map the cut's 2D extent onto a texture region, V running
// along world up (world forward for a horizontal cut).
//
// Robustness: vertices within a small distance of the plane (1e-5 of the mesh's world size)
// count as on it and are snapped onto it, so cuts through vertex rings or box faces leave no
// slivers; cut points are shared by edge, and cap outlines are joined by exact position (UV and
// normal seams duplicate vertices), then across gaps below 1e-5 of the mesh size (seams whose
// copies differ slightly). Cap outlines may be concave, hold holes (the hole of a torus or a
// cup's rim) and form several islands; outline pieces that still do not close get no cap.
// Every outline point and edge is a corner and side of cap triangles, so a closed source gives
// closed, consistently wound pieces once positions are welded (a groove whose floor lies in the
// plane leaves two wedges touching along that edge, as the solid itself does). Where that
// cannot be done, the statistics say so.
//
// Memory: the slicer owns its work buffers and reuses them. After one warm-up cut, cutting the
// same mesh again allocates only the output arrays: one block per channel and piece (positions,
// normals, UVs, colours, indices, submeshes), and none when the caller passes output meshes
// whose capacity already suffices. One slicer per thread.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/math/math.h"
#include "engine/mesh/mesh.h"
#include "engine/mesh/polygon_triangulator.h"
#include "engine/mesh/scratch_hash_map.h"
#include "engine/mesh/uv_rect.h"

namespace carvex {

/// A plane in world space: the points p with dot(normal, p - point) == 0. `normal` need not be
/// normalised; it points toward the upper piece.
struct SlicePlane {
  Vec3 point{0.0f};
  Vec3 normal{1.0f, 0.0f, 0.0f};
};

/// The two pieces of a cut, in the source mesh's local space.
struct SliceResult {
  Mesh upper;  ///< on the side the plane normal points to
  Mesh lower;
};

/// What the last cut found, for logs and tests.
struct SliceStats {
  uint32_t cutEdges = 0;      ///< source edges crossing the plane (one new vertex each)
  uint32_t capLoops = 0;      ///< closed outlines of the cut (islands and holes)
  uint32_t openChains = 0;    ///< outline pieces that did not close (the source has gaps)
  uint32_t joinedLoops = 0;   ///< loops closed across seams that differ by a tiny distance
  uint32_t capTriangles = 0;  ///< per piece
  /// True when every outline closed into loops and every loop was filled exactly, so the cap
  /// meets the cut surface edge for edge; false when some of it could not be closed.
  bool capClean = true;
};

class MeshSlicer {
 public:
  /// Cuts `mesh`, posed in the world by `localToWorld`, by `plane`. Writes the pieces into
  /// `upper` and `lower` (reusing their capacity) and returns true; returns false, leaving them
  /// untouched, when the plane misses the mesh (all of it on one side) or the input is unusable
  /// (logged). `capRegion` is the texture region the cap's UVs span. `mesh.bounds` must be
  /// current or empty: it decides quick misses and the on-plane distance.
  bool Slice(const Mesh& mesh, const Mat4& localToWorld, const SlicePlane& plane, Mesh& upper,
             Mesh& lower, const UvRect& capRegion = UvRect::Full());

  /// As above, returning new meshes, or nothing when the plane misses.
  std::optional<SliceResult> Slice(const Mesh& mesh, const Mat4& localToWorld,
                                   const SlicePlane& plane,
                                   const UvRect& capRegion = UvRect::Full());

  /// As above, with the pose given as position, rotation and scale.
  std::optional<SliceResult> Slice(const Mesh& mesh, const Vec3& position, const Quat& rotation,
                                   const Vec3& scale, const SlicePlane& plane,
                                   const UvRect& capRegion = UvRect::Full());

  /// Local-to-world matrix of a pose: scale, then rotate, then translate.
  static Mat4 PoseMatrix(const Vec3& position, const Quat& rotation, const Vec3& scale);

  const SliceStats& LastStats() const { return stats_; }

 private:
  struct CapEdge {
    uint32_t from, to;
  };

  uint32_t CutPoint(uint32_t p, uint32_t q);
  void BuildCap(const Vec3& localNormal, const Vec3& localUp, float weldTolerance);
  void JoinChains(float tolerance);
  void WritePiece(const Mesh& mesh, bool upperPiece, const Vec3& capNormal, const UvRect& capRegion,
                  Mesh& out);

  // The source being cut.
  const Vec3* positions_ = nullptr;
  uint32_t vertexCount_ = 0;

  // Per source vertex.
  ScratchBuffer<float> dist_;                ///< signed distance to the plane, world units
  ScratchBuffer<uint8_t> side_;              ///< 1 above, 2 below, 0 on the plane
  ScratchBuffer<uint32_t> remapU_, remapL_;  ///< index in the upper / lower piece
  ScratchBuffer<uint32_t> srcU_, srcL_;      ///< piece vertex -> source vertex
  std::vector<uint32_t> onPlane_;            ///< source vertices snapped onto the plane
  uint32_t countU_ = 0, countL_ = 0;
  Vec3 snapStep_{0.0f};     ///< local displacement per unit of distance (snapping)
  double precision_ = 0.0;  ///< how far cut points may be off, local units

  // Cut points: one per source edge crossing the plane, from its upper end to its lower end.
  ScratchHashMap edgeMap_;
  std::vector<uint32_t> cutHi_, cutLo_;
  std::vector<float> cutT_;
  std::vector<Vec3> cutPos_;

  // Triangles of each piece, by submesh.
  ScratchBuffer<uint32_t> idxU_, idxL_;
  size_t idxCountU_ = 0, idxCountL_ = 0;
  std::vector<SubMesh> subU_, subL_;

  // The cap: directed outline edges of the upper piece, welded into points, loops, triangles.
  std::vector<CapEdge> capEdges_;
  ScratchHashMap weldMap_;
  std::vector<Vec3> capPos_;
  std::vector<glm::dvec2> cap2d_;
  std::vector<CapEdge> capWelded_;
  std::vector<uint32_t> outStart_, outEdges_;
  std::vector<uint8_t> edgeDone_;
  std::vector<uint32_t> loopIdx_, loopOff_;
  std::vector<uint32_t> chainIdx_, chainOff_, chainNext_;  ///< outline pieces left open
  std::vector<uint8_t> chainState_;
  std::vector<uint32_t> capTris_;
  Vec2 capMin_{0.0f}, capMax_{0.0f};
  PolygonTriangulator triangulator_;

  SliceStats stats_;
};

}  // namespace carvex
