#include "engine/mesh/polygon_triangulator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

namespace carvex {

namespace {

using glm::dvec2;

constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

// Turns whose sine is below this count as straight; on top of that, points are only known to
// the caller's precision. A "convex" corner within either would make a zero-area sliver.
constexpr double kFlatSine = 1e-6;

double Orient(const dvec2& a, const dvec2& b, const dvec2& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}
double Cross(const dvec2& u, const dvec2& v) {
  return u.x * v.y - u.y * v.x;
}
double Len2(const dvec2& d) {
  return d.x * d.x + d.y * d.y;
}

/// How far Orient(a, b, c) may stray from zero while a -> b -> c still counts as straight.
double FlatTolerance(const dvec2& a, const dvec2& b, const dvec2& c, double precision) {
  double l1 = std::sqrt(Len2(b - a)), l2 = std::sqrt(Len2(c - b));
  return kFlatSine * l1 * l2 + precision * (l1 + l2);
}

/// a -> b -> c turns left by more than the flat tolerance.
bool Convex(const dvec2& a, const dvec2& b, const dvec2& c, double precision) {
  double o = Orient(a, b, c);
  return o > 0.0 && o > FlatTolerance(a, b, c, precision);
}

/// p is left of the line e0 -> e1, or on it within the tolerance.
bool LeftOrOn(const dvec2& e0, const dvec2& e1, const dvec2& p, double precision) {
  double o = Orient(e0, e1, p);
  return o >= 0.0 || -o <= FlatTolerance(e0, e1, p, precision);
}

/// p inside or on the counter-clockwise triangle a, b, c.
bool InTriangle(const dvec2& a, const dvec2& b, const dvec2& c, const dvec2& p, double precision) {
  return LeftOrOn(a, b, p, precision) && LeftOrOn(b, c, p, precision) &&
         LeftOrOn(c, a, p, precision);
}

double SignedArea(std::span<const dvec2> points, std::span<const uint32_t> idx) {
  double a = 0.0;
  for (size_t i = 0, j = idx.size() - 1; i < idx.size(); j = i++)
    a += Cross(points[idx[j]], points[idx[i]]);
  return 0.5 * a;
}

/// Even-odd point-in-polygon test by ray crossing.
bool PointInLoop(std::span<const dvec2> points, std::span<const uint32_t> idx, const dvec2& p) {
  bool inside = false;
  for (size_t i = 0, j = idx.size() - 1; i < idx.size(); j = i++) {
    const dvec2& a = points[idx[i]];
    const dvec2& b = points[idx[j]];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
      inside = !inside;
  }
  return inside;
}

}  // namespace

bool PolygonTriangulator::Triangulate(std::span<const dvec2> outline, std::vector<uint32_t>& out,
                                      double precision) {
  oneLoopIndices_.resize(outline.size());
  for (uint32_t i = 0; i < outline.size(); ++i) oneLoopIndices_[i] = i;
  oneLoopOffsets_.assign({0u, static_cast<uint32_t>(outline.size())});
  return Triangulate(outline, oneLoopIndices_, oneLoopOffsets_, out, precision);
}

bool PolygonTriangulator::Triangulate(std::span<const dvec2> points,
                                      std::span<const uint32_t> loopIndices,
                                      std::span<const uint32_t> loopOffsets,
                                      std::vector<uint32_t>& out, double precision) {
  precision_ = std::max(precision, 0.0);
  nodes_.clear();
  droppedPoint_ = false;
  loops_.clear();
  holes_.clear();
  bool clean = true;
  const size_t loopCount = loopOffsets.size() > 1 ? loopOffsets.size() - 1 : 0;

  // Measure every loop; the largest extent sets what counts as a zero-area loop.
  double extent = 0.0;
  for (size_t k = 0; k < loopCount; ++k) {
    Loop loop{loopOffsets[k], loopOffsets[k + 1], 0.0, dvec2(0.0), dvec2(0.0), -1};
    if (loop.end > loopIndices.size() || loop.begin >= loop.end) continue;
    bool inRange = true;
    for (uint32_t i = loop.begin; i < loop.end; ++i) inRange &= loopIndices[i] < points.size();
    if (!inRange || loop.end - loop.begin < 3) {
      clean &= inRange;
      continue;
    }
    loop.lo = loop.hi = points[loopIndices[loop.begin]];
    for (uint32_t i = loop.begin; i < loop.end; ++i) {
      loop.lo = glm::min(loop.lo, points[loopIndices[i]]);
      loop.hi = glm::max(loop.hi, points[loopIndices[i]]);
    }
    loop.area = SignedArea(points, loopIndices.subspan(loop.begin, loop.end - loop.begin));
    extent = std::max({extent, loop.hi.x - loop.lo.x, loop.hi.y - loop.lo.y});
    loops_.push_back(loop);
  }
  const double areaEps = extent * extent * 1e-12;
  double largest = 0.0;
  for (Loop& l : loops_) {
    if (std::abs(l.area) <= areaEps) l.area = 0.0;
    if (std::abs(l.area) > std::abs(largest)) largest = l.area;
  }
  // The largest loop always bounds a solid region; clockwise, the whole set is reversed (a
  // mirrored or inside-out source).
  const bool mirrored = largest < 0.0;
  if (mirrored)
    for (Loop& l : loops_) l.area = -l.area;

  // Each hole belongs to the smallest solid loop around a point just inside the hole.
  for (size_t h = 0; h < loops_.size(); ++h) {
    Loop& hole = loops_[h];
    if (hole.area >= 0.0) continue;
    const dvec2& a = points[loopIndices[hole.begin]];
    const dvec2& b = points[loopIndices[hole.begin + 1]];
    dvec2 d = b - a;
    // Interior of the raw loop is to the left of its edges when it runs counter-clockwise.
    double side = (mirrored ? -hole.area : hole.area) > 0.0 ? 1.0 : -1.0;
    dvec2 probe = (a + b) * 0.5 + dvec2(-d.y, d.x) * (side * 1e-4);
    double bestArea = std::numeric_limits<double>::infinity();
    for (size_t s = 0; s < loops_.size(); ++s) {
      const Loop& solid = loops_[s];
      if (solid.area <= 0.0 || solid.area >= bestArea) continue;
      if (probe.x < solid.lo.x || probe.y < solid.lo.y || probe.x > solid.hi.x ||
          probe.y > solid.hi.y)
        continue;
      if (PointInLoop(points, loopIndices.subspan(solid.begin, solid.end - solid.begin), probe)) {
        bestArea = solid.area;
        hole.owner = static_cast<int>(s);
      }
    }
    clean &= hole.owner >= 0;
  }

  for (size_t s = 0; s < loops_.size(); ++s) {
    if (loops_[s].area <= 0.0) continue;
    uint32_t start = BuildRing(points, loopIndices, loops_[s], mirrored);
    if (start == kNone) continue;
    // Holes are bridged right to left, so each bridge can see the outline the earlier ones made.
    holes_.clear();
    for (size_t h = 0; h < loops_.size(); ++h)
      if (loops_[h].area < 0.0 && loops_[h].owner == static_cast<int>(s))
        holes_.push_back(static_cast<uint32_t>(h));
    std::sort(holes_.begin(), holes_.end(),
              [&](uint32_t x, uint32_t y) { return loops_[x].hi.x > loops_[y].hi.x; });
    for (uint32_t h : holes_) {
      uint32_t hs = BuildRing(points, loopIndices, loops_[h], mirrored);
      if (hs != kNone) clean &= MergeHole(start, hs);
    }
    clean &= ClipEars(start, out);
  }
  return clean && !droppedPoint_;
}

uint32_t PolygonTriangulator::BuildRing(std::span<const dvec2> points,
                                        std::span<const uint32_t> loopIndices, const Loop& loop,
                                        bool reversed) {
  const uint32_t first = static_cast<uint32_t>(nodes_.size());
  const uint32_t n = loop.end - loop.begin;
  for (uint32_t k = 0; k < n; ++k) {
    uint32_t idx = loopIndices[reversed ? loop.end - 1 - k : loop.begin + k];
    const dvec2& p = points[idx];
    // Repeated points would only make zero-length edges. Dropping one whose caller index
    // differs leaves that point out of the fill, so the fill is then not clean.
    if (nodes_.size() > first && nodes_.back().p == p) {
      droppedPoint_ |= nodes_.back().point != idx;
      continue;
    }
    nodes_.push_back({p, idx, 0, 0, false, false, false, false});
  }
  while (nodes_.size() > first + 1 && nodes_.back().p == nodes_[first].p) {
    droppedPoint_ |= nodes_.back().point != nodes_[first].point;
    nodes_.pop_back();
  }
  const uint32_t count = static_cast<uint32_t>(nodes_.size()) - first;
  if (count < 3) {
    nodes_.resize(first);
    return kNone;
  }
  for (uint32_t k = 0; k < count; ++k) {
    nodes_[first + k].prev = first + (k + count - 1) % count;
    nodes_[first + k].next = first + (k + 1) % count;
  }
  return first;
}

bool PolygonTriangulator::LocallyInside(uint32_t at, const dvec2& toward) const {
  const Node& n = nodes_[at];
  dvec2 d = toward - n.p;
  dvec2 toPrev = nodes_[n.prev].p - n.p;
  dvec2 toNext = nodes_[n.next].p - n.p;
  // The interior wedge runs counter-clockwise from the next edge to the previous one.
  if (Orient(nodes_[n.prev].p, n.p, nodes_[n.next].p) >= 0.0)
    return Cross(toNext, d) > 0.0 && Cross(d, toPrev) > 0.0;
  return Cross(toNext, d) > 0.0 || Cross(d, toPrev) > 0.0;
}

void PolygonTriangulator::Split(uint32_t a, uint32_t b) {
  // a -> b ... (b's ring) ... -> b2 -> a2 -> (a's old next): the two rings become one, joined by
  // a zero-width corridor a-b walked once in each direction.
  uint32_t a2 = static_cast<uint32_t>(nodes_.size());
  uint32_t b2 = a2 + 1;
  Node na = nodes_[a], nb = nodes_[b];
  nodes_.push_back(na);
  nodes_.push_back(nb);
  uint32_t an = na.next, bp = nb.prev;
  nodes_[a].next = b;
  nodes_[b].prev = a;
  nodes_[a2].next = an;
  nodes_[an].prev = a2;
  nodes_[b2].next = a2;
  nodes_[a2].prev = b2;
  nodes_[bp].next = b2;
  nodes_[b2].prev = bp;
}

bool PolygonTriangulator::MergeHole(uint32_t outerStart, uint32_t holeStart) {
  // Bridge from the hole's right-most point M along the +x ray to the outline.
  uint32_t m = holeStart;
  for (uint32_t n = nodes_[holeStart].next; n != holeStart; n = nodes_[n].next) {
    const dvec2& p = nodes_[n].p;
    if (p.x > nodes_[m].p.x || (p.x == nodes_[m].p.x && p.y < nodes_[m].p.y)) m = n;
  }
  const dvec2 mp = nodes_[m].p;

  // Nearest crossing of the ray with an upward edge (the interior lies left of every edge).
  double hitX = std::numeric_limits<double>::infinity();
  uint32_t edge = kNone;
  uint32_t n = outerStart;
  do {
    const dvec2& a = nodes_[n].p;
    const dvec2& b = nodes_[nodes_[n].next].p;
    if (a.y <= mp.y && mp.y <= b.y && a.y != b.y) {
      double x = a.x + (mp.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (x >= mp.x && x < hitX) {
        hitX = x;
        edge = n;
      }
    }
    n = nodes_[n].next;
  } while (n != outerStart);
  if (edge == kNone) return false;

  const uint32_t ea = edge, eb = nodes_[edge].next;
  uint32_t bridge;
  if (nodes_[ea].p == dvec2(hitX, mp.y)) {
    bridge = ea;
  } else if (nodes_[eb].p == dvec2(hitX, mp.y)) {
    bridge = eb;
  } else {
    // The edge's right end is visible unless outline points poke into the triangle M, hit, P;
    // then the one closest in angle to the ray is (Eberly's rule), nearest first on ties.
    bridge = nodes_[ea].p.x > nodes_[eb].p.x ? ea : eb;
    const dvec2 hit(hitX, mp.y);
    const dvec2 pp = nodes_[bridge].p;
    const bool up = Orient(mp, hit, pp) >= 0.0;
    auto tangent = [&](const dvec2& q) {
      return q.x > mp.x ? std::abs(q.y - mp.y) / (q.x - mp.x)
                        : std::numeric_limits<double>::infinity();
    };
    double bestTan = tangent(pp);
    double bestDist = Len2(pp - mp);
    const double maxX = std::max(hitX, pp.x);
    n = outerStart;
    do {
      const dvec2& q = nodes_[n].p;
      if (n != bridge && q.x >= mp.x && q.x <= maxX && q != mp &&
          (up ? InTriangle(mp, hit, pp, q, precision_) : InTriangle(mp, pp, hit, q, precision_))) {
        double t = tangent(q), d = Len2(q - mp);
        if ((t < bestTan || (t == bestTan && d < bestDist)) && LocallyInside(n, mp)) {
          bridge = n;
          bestTan = t;
          bestDist = d;
        }
      }
      n = nodes_[n].next;
    } while (n != outerStart);
  }
  // Earlier bridges leave two nodes at one point: take the copy whose wedge faces M.
  if (!LocallyInside(bridge, mp)) {
    const dvec2 bp = nodes_[bridge].p;
    n = outerStart;
    do {
      if (n != bridge && nodes_[n].p == bp && LocallyInside(n, mp)) {
        bridge = n;
        break;
      }
      n = nodes_[n].next;
    } while (n != outerStart);
  }
  Split(bridge, m);
  return true;
}

bool PolygonTriangulator::IsReflex(uint32_t n) const {
  const Node& node = nodes_[n];
  return !Convex(nodes_[node.prev].p, node.p, nodes_[node.next].p, precision_);
}

bool PolygonTriangulator::IsConcave(uint32_t n) const {
  const Node& node = nodes_[n];
  const dvec2& a = nodes_[node.prev].p;
  const dvec2& c = nodes_[node.next].p;
  const double o = Orient(a, node.p, c);
  if (std::abs(o) > FlatTolerance(a, node.p, c, precision_)) return o < 0.0;
  return glm::dot(node.p - a, c - node.p) < 0.0;  // straight, but doubling back
}

void PolygonTriangulator::UpdateReflex(uint32_t n) {
  Node& node = nodes_[n];
  const bool reflex = IsReflex(n);
  const bool concave = reflex && IsConcave(n);
  liveConcave_ += size_t(concave) - size_t(node.concave);
  node.concave = concave;
  if (reflex == node.reflex) return;
  node.reflex = reflex;
  if (reflex) {
    ++liveReflex_;
    if (!node.listed) {
      node.listed = true;
      lateReflex_.push_back(n);
    }
  } else {
    --liveReflex_;
  }
}

void PolygonTriangulator::BuildReflexGrid() {
  cellStart_.clear();
  cells_.clear();
  gridSize_ = 0;
  if (reflexPoints_.empty()) return;
  dvec2 lo = reflexPoints_[0].p, hi = lo;
  for (const ReflexPoint& r : reflexPoints_) {
    lo = glm::min(lo, r.p);
    hi = glm::max(hi, r.p);
  }
  // About two points per cell.
  gridSize_ = std::clamp(int(std::sqrt(double(reflexPoints_.size()) * 0.5)), 1, 256);
  gridLo_ = lo;
  gridHi_ = hi;
  const dvec2 extent = hi - lo;
  gridScale_ = dvec2(extent.x > 0.0 ? gridSize_ / extent.x : 0.0,
                     extent.y > 0.0 ? gridSize_ / extent.y : 0.0);
  cellStart_.assign(size_t(gridSize_) * gridSize_ + 1, 0);
  for (const ReflexPoint& r : reflexPoints_) ++cellStart_[Cell(r.p.x, r.p.y) + 1];
  for (size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
  cells_.resize(reflexPoints_.size());
  for (const ReflexPoint& r : reflexPoints_) cells_[cellStart_[Cell(r.p.x, r.p.y)]++] = r;
  for (size_t c = cellStart_.size() - 1; c > 0; --c) cellStart_[c] = cellStart_[c - 1];
  cellStart_[0] = 0;
}

int PolygonTriangulator::CellX(double x) const {
  return std::clamp(int((x - gridLo_.x) * gridScale_.x), 0, gridSize_ - 1);
}

int PolygonTriangulator::CellY(double y) const {
  return std::clamp(int((y - gridLo_.y) * gridScale_.y), 0, gridSize_ - 1);
}

size_t PolygonTriangulator::Cell(double x, double y) const {
  return size_t(CellY(y)) * gridSize_ + CellX(x);
}

bool PolygonTriangulator::IsEar(uint32_t ear) const {
  const Node& e = nodes_[ear];
  if (e.reflex) return false;  // kept current as neighbours are clipped
  const dvec2& a = nodes_[e.prev].p;
  const dvec2& b = e.p;
  const dvec2& c = nodes_[e.next].p;
  if (liveConcave_ == 0) {
    // Convex (straight runs aside): the only point that can touch the new diagonal is the one
    // after c, when the rest of the ring is a straight run from c back to a.
    const uint32_t d = nodes_[e.next].next;
    if (d == e.prev) return true;
    const double ca = std::sqrt(Len2(a - c));
    return Orient(a, c, nodes_[d].p) > ca * (kFlatSine * ca + precision_);
  }
  const dvec2 lo = glm::min(glm::min(a, b), c);
  const dvec2 hi = glm::max(glm::max(a, b), c);
  // Points on an edge within the tolerance count as inside; any point worth testing lies in
  // the box, so its diagonal bounds the distance term of the tolerance.
  const double reach = kFlatSine * std::sqrt(Len2(hi - lo)) + precision_;
  const double tolAB = std::sqrt(Len2(b - a)) * reach, tolBC = std::sqrt(Len2(c - b)) * reach,
               tolCA = std::sqrt(Len2(a - c)) * reach;
  auto leftOrOn = [](const dvec2& e0, const dvec2& e1, double tol, const dvec2& p) {
    return Orient(e0, e1, p) >= -tol;
  };
  // Only reflex (or flat) points can lie inside an ear of a simple polygon.
  auto blocks = [&](uint32_t r, const dvec2& p) {
    if (p.x < lo.x || p.x > hi.x || p.y < lo.y || p.y > hi.y) return false;
    const Node& q = nodes_[r];
    if (q.removed || !q.reflex || r == ear || r == e.prev || r == e.next) return false;
    if (p == a || p == b || p == c) return false;  // the other copy of a bridge end
    // The new diagonal separates most points, so it goes first.
    return leftOrOn(c, a, tolCA, p) && leftOrOn(a, b, tolAB, p) && leftOrOn(b, c, tolBC, p);
  };
  if (gridSize_ > 0 && hi.x >= gridLo_.x && hi.y >= gridLo_.y && lo.x <= gridHi_.x &&
      lo.y <= gridHi_.y) {
    const int x0 = CellX(lo.x), x1 = CellX(hi.x), y0 = CellY(lo.y), y1 = CellY(hi.y);
    for (int y = y0; y <= y1; ++y) {
      const size_t row = size_t(y) * gridSize_;
      for (uint32_t k = cellStart_[row + x0]; k < cellStart_[row + x1 + 1]; ++k)
        if (blocks(cells_[k].node, cells_[k].p)) return false;
    }
  }
  for (uint32_t r : lateReflex_)
    if (blocks(r, nodes_[r].p)) return false;
  return true;
}

void PolygonTriangulator::Unlink(uint32_t n) {
  Node& node = nodes_[n];
  nodes_[node.prev].next = node.next;
  nodes_[node.next].prev = node.prev;
  node.removed = true;
  if (node.reflex) --liveReflex_;
  if (node.concave) --liveConcave_;
}

uint32_t PolygonTriangulator::FallbackEar(uint32_t start, bool& clean) const {
  // No corner is an ear by the tolerant test, which counts points near an edge as inside.
  // Where the ring has gone flat (a sliver left between nearly collinear points), clipping a
  // straight corner makes a triangle of no real area that still keeps every edge, so the fill
  // stays closed. Next best is a convex corner whose triangle holds no point strictly inside
  // (a sliver's corners block each other only through the tolerance). Anything else means the
  // input crosses itself: the first convex corner goes, overlapping, and when no corner turns
  // the right way nothing sensible is left to fill.
  uint32_t spike = kNone, convex = kNone;
  uint32_t n = start;
  do {
    const Node& node = nodes_[n];
    const dvec2& a = nodes_[node.prev].p;
    const dvec2& c = nodes_[node.next].p;
    const double o = Orient(a, node.p, c);
    if (std::abs(o) <= FlatTolerance(a, node.p, c, precision_)) {
      if (glm::dot(node.p - a, c - node.p) >= 0.0) return n;  // runs on: a straight corner
      if (spike == kNone) spike = n;                           // doubles back
    } else if (o > 0.0 && convex == kNone) {
      convex = n;
    }
    n = node.next;
  } while (n != start);
  if (spike != kNone) return spike;
  n = start;
  do {
    const Node& node = nodes_[n];
    if (Convex(nodes_[node.prev].p, node.p, nodes_[node.next].p, precision_) && StrictlyEmpty(n))
      return n;
    n = node.next;
  } while (n != start);
  clean = false;
  return convex;
}

bool PolygonTriangulator::StrictlyEmpty(uint32_t ear) const {
  const Node& e = nodes_[ear];
  const dvec2& a = nodes_[e.prev].p;
  const dvec2& b = e.p;
  const dvec2& c = nodes_[e.next].p;
  for (uint32_t n = nodes_[e.next].next; n != e.prev; n = nodes_[n].next) {
    const dvec2& p = nodes_[n].p;
    if (p == a || p == b || p == c) continue;
    if (Orient(a, b, p) > 0.0 && Orient(b, c, p) > 0.0 && Orient(c, a, p) > 0.0) return false;
  }
  return true;
}

bool PolygonTriangulator::ClipEars(uint32_t start, std::vector<uint32_t>& out) {
  reflexPoints_.clear();
  lateReflex_.clear();
  liveReflex_ = 0;
  liveConcave_ = 0;
  size_t remaining = 0;
  uint32_t n = start;
  do {
    Node& node = nodes_[n];
    node.reflex = IsReflex(n);
    node.concave = node.reflex && IsConcave(n);
    liveConcave_ += node.concave;
    node.listed = node.reflex;
    if (node.reflex) {
      reflexPoints_.push_back({node.p, n});
      ++liveReflex_;
    }
    ++remaining;
    n = node.next;
  } while (n != start);
  BuildReflexGrid();

  // Candidates are tested in ring order, and a clipped ear's two neighbours are queued again:
  // a point's ear status mostly changes only when a neighbour goes; when the queue runs dry,
  // every point is tested once more before anything less than a true ear is clipped.
  queue_.clear();
  n = start;
  do {
    queue_.push_back(n);
    n = nodes_[n].next;
  } while (n != start);
  size_t head = 0;
  bool clean = true;
  bool rescanned = false;  // every live point retested since the last clip
  uint32_t live = start;
  // While reflex points remain, the first round clips only well-shaped ears (the new diagonal
  // not much longer than the ear's edges). Around holes that zips the region shut with short
  // triangles instead of long chords, which also keeps each ear test's search box small.
  bool picky = liveConcave_ > 0;
  deferred_.clear();
  auto clip = [&](uint32_t ear) {
    const uint32_t a = nodes_[ear].prev, c = nodes_[ear].next;
    out.insert(out.end(), {nodes_[a].point, nodes_[ear].point, nodes_[c].point});
    Unlink(ear);
    --remaining;
    UpdateReflex(a);
    UpdateReflex(c);
    queue_.push_back(a);
    queue_.push_back(c);
    live = c;
  };
  while (remaining > 3) {
    if (head == queue_.size() && picky) {
      picky = false;
      queue_.swap(deferred_);
      head = 0;
      continue;
    }
    if (head == queue_.size()) {
      queue_.clear();
      head = 0;
      if (!rescanned) {
        // Removing a point can also unblock ears away from it: test every point once more.
        rescanned = true;
        n = live;
        do {
          queue_.push_back(n);
          n = nodes_[n].next;
        } while (n != live);
      } else {
        const uint32_t ear = FallbackEar(live, clean);
        if (ear == kNone) return false;
        clip(ear);
        rescanned = false;
      }
      continue;
    }
    const uint32_t ear = queue_[head++];
    if (nodes_[ear].removed) continue;
    if (picky && !nodes_[ear].reflex) {
      const dvec2 &pa = nodes_[nodes_[ear].prev].p, &pb = nodes_[ear].p,
                  &pc = nodes_[nodes_[ear].next].p;
      if (Len2(pc - pa) > 3.0 * std::max(Len2(pb - pa), Len2(pc - pb))) {
        deferred_.push_back(ear);
        continue;
      }
    }
    if (!IsEar(ear)) continue;
    clip(ear);
    rescanned = false;
  }
  // The last three points make the last triangle however flat: leaving it out would open a
  // hairline gap along the outline. One turned the wrong way is left out: the input crosses
  // itself.
  const uint32_t a = nodes_[live].prev, c = nodes_[live].next;
  const dvec2 &pa = nodes_[a].p, &pb = nodes_[live].p, &pc = nodes_[c].p;
  if (Orient(pa, pb, pc) < -FlatTolerance(pa, pb, pc, precision_)) return false;
  out.insert(out.end(), {nodes_[a].point, nodes_[live].point, nodes_[c].point});
  return clean;
}

}  // namespace carvex
