#pragma once
// PolygonTriangulator: fills planar regions bounded by closed loops (outlines with holes, several
// islands, concave shapes, collinear points) with triangles. Used for the slicer's cut faces and
// for the faces of extruded outlines.
//
// Loops whose signed area is positive (counter-clockwise) bound solid regions; negative ones are
// holes, each given to the smallest solid loop around it. Holes are joined to their outline by a
// bridge, then the polygon is cut into ears. Every loop point and every loop edge ends up in
// exactly one triangle's boundary, so a fill meets its outline without T-junctions. Points on
// straight runs are fanned from real corners; only where an outline is flatter than the given
// precision for its whole width (a sliver between nearly collinear points) are triangles of next
// to no area made, which keeps the fill closed. The object keeps its scratch buffers, so
// repeated calls allocate nothing once they have grown.

#include <cstdint>
#include <span>
#include <vector>

#include <glm/vec2.hpp>

namespace carvex {

class PolygonTriangulator {
 public:
  /// Appends triangles (three point indices each, counter-clockwise) to `out`. Loop k is
  /// `loopIndices[loopOffsets[k] .. loopOffsets[k + 1])`, indices into `points`; loops need not
  /// repeat their first point. When the largest loop is clockwise the whole set is read
  /// mirrored, so a consistently reversed input still fills. Returns true when every loop is
  /// filled exactly (every point and edge used); false when some region could not be (a loop
  /// crossing itself, a hole outside every outline, a repeated point left out): what could be
  /// filled is still appended.
  /// `precision` is how far the points may be off their true place (e.g. the rounding of float
  /// data); corners flatter than that count as straight.
  bool Triangulate(std::span<const glm::dvec2> points, std::span<const uint32_t> loopIndices,
                   std::span<const uint32_t> loopOffsets, std::vector<uint32_t>& out,
                   double precision = 0.0);

  /// Convenience for one loop given directly as points (indices 0..n-1), e.g. a 2D outline.
  bool Triangulate(std::span<const glm::dvec2> outline, std::vector<uint32_t>& out,
                   double precision = 0.0);

 private:
  struct Node {
    glm::dvec2 p;
    uint32_t point;  ///< index into the caller's points
    uint32_t prev, next;
    bool reflex;   ///< interior angle >= 180 degrees (flat counts): may block ears
    bool concave;  ///< interior angle > 180 degrees
    bool listed;   ///< present in the reflex grid or lateReflex_
    bool removed;
  };
  struct Loop {
    uint32_t begin, end;  ///< range in loopIndices
    double area;          ///< signed, after the mirror decision
    glm::dvec2 lo, hi;    ///< bounding box
    int owner;            ///< holes: index of the solid loop they belong to, -1 if none
  };

  uint32_t BuildRing(std::span<const glm::dvec2> points, std::span<const uint32_t> loopIndices,
                     const Loop& loop, bool reversed);
  bool MergeHole(uint32_t outerStart, uint32_t holeStart);
  bool ClipEars(uint32_t start, std::vector<uint32_t>& out);
  void UpdateReflex(uint32_t n);
  void BuildReflexGrid();
  int CellX(double x) const;
  int CellY(double y) const;
  size_t Cell(double x, double y) const;
  uint32_t FallbackEar(uint32_t start, bool& clean) const;
  bool StrictlyEmpty(uint32_t ear) const;
  bool IsEar(uint32_t ear) const;
  bool IsReflex(uint32_t n) const;
  bool IsConcave(uint32_t n) const;
  bool LocallyInside(uint32_t at, const glm::dvec2& toward) const;
  void Unlink(uint32_t n);
  void Split(uint32_t a, uint32_t b);

  std::vector<Node> nodes_;
  std::vector<Loop> loops_;
  std::vector<uint32_t> holes_;
  struct ReflexPoint {
    glm::dvec2 p;
    uint32_t node;
  };
  // The reflex points at the start of clipping, bucketed in a uniform grid for ear tests.
  std::vector<ReflexPoint> reflexPoints_, cells_;
  std::vector<uint32_t> cellStart_;
  int gridSize_ = 0;
  glm::dvec2 gridLo_{0.0}, gridHi_{0.0}, gridScale_{0.0};
  std::vector<uint32_t> lateReflex_;  ///< points that turned reflex while clipping (rare)
  std::vector<uint32_t> queue_;       ///< points waiting for an ear test
  std::vector<uint32_t> deferred_;    ///< ears put off for their shape
  std::vector<uint32_t> oneLoopIndices_, oneLoopOffsets_;
  size_t liveReflex_ = 0;
  size_t liveConcave_ = 0;
  double precision_ = 0.0;
  bool droppedPoint_ = false;  ///< a ring left out a repeated point of another index
};

}  // namespace carvex
