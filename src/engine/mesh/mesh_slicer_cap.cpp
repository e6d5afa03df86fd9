// The cap phase of MeshSlicer: welds the cut's outline edges into loops and fills them.

#include <bit>
#include <cmath>
#include <limits>

#include "engine/mesh/mesh_slicer.h"

namespace carvex {

namespace {

constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

uint64_t PositionHash(const Vec3& p) {
  uint64_t x = std::bit_cast<uint32_t>(p.x), y = std::bit_cast<uint32_t>(p.y),
           z = std::bit_cast<uint32_t>(p.z);
  return ((x << 32) | y) ^ (z * 0x9E3779B97F4A7C15ULL);
}

double Cross2(const glm::dvec2& a, const glm::dvec2& b) {
  return a.x * b.y - a.y * b.x;
}

}  // namespace

void MeshSlicer::BuildCap(const Vec3& nHat, const Vec3& up, float weldTolerance) {
  const float* dist = dist_.Data();
  const uint32_t vn = vertexCount_;

  // Weld outline points by exact position: seams duplicate vertices, and their cut points are
  // bit-identical because every cut point is interpolated from its edge's upper end.
  capPos_.clear();
  capWelded_.clear();
  weldMap_.Reset(capEdges_.size() + 16);
  auto weld = [&](uint32_t vid) {
    Vec3 p = vid < vn ? positions_[vid] - dist[vid] * snapStep_ : cutPos_[vid - vn];
    p += Vec3(0.0f);  // -0 and +0 must weld
    const uint32_t next = static_cast<uint32_t>(capPos_.size());
    auto [id, inserted] = weldMap_.FindOrInsert(
        PositionHash(p), [&](uint32_t v) { return capPos_[v] == p; }, next);
    if (inserted) capPos_.push_back(p);
    return id;
  };
  for (const CapEdge& e : capEdges_) {
    uint32_t f = weld(e.from), t = weld(e.to);
    if (f != t) capWelded_.push_back({f, t});
  }
  const uint32_t k = static_cast<uint32_t>(capPos_.size());
  const uint32_t edgeCount = static_cast<uint32_t>(capWelded_.size());

  // Plane coordinates with u x v = n: the upper piece's outlines run counter-clockwise.
  const Vec3 v = glm::normalize(up);
  const Vec3 u = glm::cross(v, nHat);
  cap2d_.resize(k);
  if (k > 0) {
    const glm::dvec3 origin(capPos_[0]);
    const glm::dvec3 du(u), dv(v);
    for (uint32_t i = 0; i < k; ++i) {
      glm::dvec3 d = glm::dvec3(capPos_[i]) - origin;
      cap2d_[i] = glm::dvec2(glm::dot(d, du), glm::dot(d, dv));
    }
  }

  // Outgoing edges per point.
  outStart_.assign(size_t(k) + 1, 0);
  for (const CapEdge& e : capWelded_) ++outStart_[e.from + 1];
  for (uint32_t i = 0; i < k; ++i) outStart_[i + 1] += outStart_[i];
  outEdges_.resize(edgeCount);
  for (uint32_t e = 0; e < edgeCount; ++e) outEdges_[outStart_[capWelded_[e].from]++] = e;
  for (uint32_t i = k; i > 0; --i) outStart_[i] = outStart_[i - 1];
  if (k > 0) outStart_[0] = 0;

  // An edge met in both directions lies inside the upper piece's surface (a crease touching the
  // plane): it bounds nothing.
  edgeDone_.assign(edgeCount, 0);
  for (uint32_t e = 0; e < edgeCount; ++e) {
    if (edgeDone_[e]) continue;
    const CapEdge& ce = capWelded_[e];
    for (uint32_t j = outStart_[ce.to]; j < outStart_[ce.to + 1]; ++j) {
      uint32_t f = outEdges_[j];
      if (!edgeDone_[f] && capWelded_[f].to == ce.from) {
        edgeDone_[e] = edgeDone_[f] = 1;
        break;
      }
    }
  }

  // Walk the loops. Where several outline pieces meet at one point, take the sharpest left
  // turn, which keeps each island (or hole) in a loop of its own.
  loopIdx_.clear();
  loopOff_.assign(1, 0);
  chainIdx_.clear();
  chainOff_.clear();
  for (uint32_t e0 = 0; e0 < edgeCount; ++e0) {
    if (edgeDone_[e0]) continue;
    const uint32_t start = capWelded_[e0].from;
    const size_t begin = loopIdx_.size();
    uint32_t cur = e0;
    bool closed = false;
    while (true) {
      edgeDone_[cur] = 1;
      loopIdx_.push_back(capWelded_[cur].from);
      const uint32_t p = capWelded_[cur].to;
      if (p == start) {
        closed = true;
        break;
      }
      uint32_t next = kNone;
      double bestTurn = -10.0;
      const glm::dvec2 din = cap2d_[p] - cap2d_[capWelded_[cur].from];
      for (uint32_t j = outStart_[p]; j < outStart_[p + 1]; ++j) {
        uint32_t f = outEdges_[j];
        if (edgeDone_[f]) continue;
        if (next == kNone && j + 1 == outStart_[p + 1]) {
          next = f;
          break;
        }
        const glm::dvec2 dout = cap2d_[capWelded_[f].to] - cap2d_[p];
        double turn = std::atan2(Cross2(din, dout), glm::dot(din, dout));
        if (turn > bestTurn) {
          bestTurn = turn;
          next = f;
        }
      }
      if (next == kNone) break;
      cur = next;
    }
    if (closed && loopIdx_.size() - begin >= 3) {
      loopOff_.push_back(static_cast<uint32_t>(loopIdx_.size()));
      ++stats_.capLoops;
    } else {
      if (!closed) {
        // Keep the piece, its last point included, for joining below.
        chainOff_.push_back(static_cast<uint32_t>(chainIdx_.size()));
        chainIdx_.insert(chainIdx_.end(), loopIdx_.begin() + begin, loopIdx_.end());
        chainIdx_.push_back(capWelded_[cur].to);
      }
      loopIdx_.resize(begin);
    }
  }
  if (!chainOff_.empty()) JoinChains(weldTolerance);

  capTris_.clear();
  bool clean = triangulator_.Triangulate(cap2d_, loopIdx_, loopOff_, capTris_, precision_);
  stats_.capClean = clean && stats_.openChains == 0;
  stats_.capTriangles = static_cast<uint32_t>(capTris_.size() / 3);

  // The cap's UVs span the extent of its outline.
  glm::dvec2 lo(std::numeric_limits<double>::max()), hi(-std::numeric_limits<double>::max());
  for (uint32_t i : loopIdx_) {
    lo = glm::min(lo, cap2d_[i]);
    hi = glm::max(hi, cap2d_[i]);
  }
  if (loopIdx_.empty()) lo = hi = glm::dvec2(0.0);
  capMin_ = Vec2(lo);
  capMax_ = Vec2(hi);
}

void MeshSlicer::JoinChains(float tolerance) {
  // Outline pieces that did not close by exact position: the source has seams whose copies
  // differ slightly, or real gaps. Link each piece's end to the nearest start within the
  // tolerance and keep the cycles that form.
  const uint32_t count = static_cast<uint32_t>(chainOff_.size());
  chainOff_.push_back(static_cast<uint32_t>(chainIdx_.size()));
  auto head = [&](uint32_t c) { return chainIdx_[chainOff_[c]]; };
  auto tail = [&](uint32_t c) { return chainIdx_[chainOff_[c + 1] - 1]; };
  const double tol2 = double(tolerance) * tolerance;
  chainNext_.assign(count, kNone);
  chainState_.assign(count, 0);  // bit 1: has a predecessor, bit 2: visited
  for (uint32_t c = 0; c < count; ++c) {
    double best = tol2;
    for (uint32_t d = 0; d < count; ++d) {
      if (chainState_[d] & 1) continue;
      glm::dvec3 gap = glm::dvec3(capPos_[tail(c)]) - glm::dvec3(capPos_[head(d)]);
      double g2 = glm::dot(gap, gap);
      if (g2 <= best) {
        best = g2;
        chainNext_[c] = d;
      }
    }
    if (chainNext_[c] != kNone) chainState_[chainNext_[c]] |= 1;
  }
  for (uint32_t c = 0; c < count; ++c) {
    if (chainState_[c] & 2) continue;
    // Follow the links; a cycle back to c is a closed outline.
    uint32_t d = c;
    size_t steps = 0;
    while (d != kNone && !(chainState_[d] & 2) && steps <= count) {
      chainState_[d] |= 2;
      d = chainNext_[d];
      ++steps;
      if (d == c) break;
    }
    if (d != c) {
      ++stats_.openChains;
      continue;
    }
    const size_t begin = loopIdx_.size();
    d = c;
    do {
      // Each piece's last point stands for the next piece's first one.
      loopIdx_.insert(loopIdx_.end(), chainIdx_.begin() + chainOff_[d],
                      chainIdx_.begin() + chainOff_[d + 1] - 1);
      d = chainNext_[d];
    } while (d != c);
    if (loopIdx_.size() - begin >= 3) {
      loopOff_.push_back(static_cast<uint32_t>(loopIdx_.size()));
      ++stats_.capLoops;
      ++stats_.joinedLoops;
    } else {
      loopIdx_.resize(begin);
    }
  }
}

}  // namespace carvex
