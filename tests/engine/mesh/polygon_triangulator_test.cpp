#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/mesh/polygon_triangulator.h"

namespace carvex {
namespace {

using glm::dvec2;
using Loop = std::vector<dvec2>;

struct Case {
  std::string name;
  std::vector<Loop> loops;
  double area;
};

Loop Rect(double x0, double y0, double x1, double y1, bool clockwise = false) {
  Loop l = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  if (clockwise) std::reverse(l.begin(), l.end());
  return l;
}

/// Inside by the even-odd rule over all loops.
bool Inside(const std::vector<Loop>& loops, const dvec2& p) {
  bool in = false;
  for (const Loop& l : loops)
    for (size_t i = 0, j = l.size() - 1; i < l.size(); j = i++)
      if ((l[i].y > p.y) != (l[j].y > p.y) &&
          p.x < (l[j].x - l[i].x) * (p.y - l[i].y) / (l[j].y - l[i].y) + l[i].x)
        in = !in;
  return in;
}

struct Filled {
  std::vector<dvec2> points;
  std::vector<uint32_t> tris;
  bool clean;
};

Filled Fill(const std::vector<Loop>& loops) {
  Filled f;
  std::vector<uint32_t> idx, off{0};
  for (const Loop& l : loops) {
    for (const dvec2& p : l) {
      idx.push_back(uint32_t(f.points.size()));
      f.points.push_back(p);
    }
    off.push_back(uint32_t(idx.size()));
  }
  PolygonTriangulator t;
  f.clean = t.Triangulate(f.points, idx, off, f.tris);
  return f;
}

double TriArea(const Filled& f, size_t t) {
  const dvec2 &a = f.points[f.tris[t]], &b = f.points[f.tris[t + 1]], &c = f.points[f.tris[t + 2]];
  return 0.5 * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
}

/// Empty when the triangles close the loops exactly: every outline edge is used by one triangle
/// in the outline's direction (as the fill turns it) and never the other way, and every other
/// edge once each way. A left-out point or a sliver gap along a run shows as an unused edge.
std::string EdgeProblem(const std::vector<Loop>& loops, const Filled& f) {
  double largest = 0.0;
  for (const Loop& l : loops) {
    double a = 0.0;
    for (size_t i = 0, j = l.size() - 1; i < l.size(); j = i++)
      a += l[j].x * l[i].y - l[i].x * l[j].y;
    if (std::abs(a) > std::abs(largest)) largest = a;
  }
  std::multiset<std::pair<uint32_t, uint32_t>> used, outline;
  for (size_t t = 0; t < f.tris.size(); t += 3)
    for (int e = 0; e < 3; ++e) used.insert({f.tris[t + e], f.tris[t + (e + 1) % 3]});
  uint32_t base = 0;
  for (const Loop& l : loops) {
    for (uint32_t i = 0; i < l.size(); ++i) {
      uint32_t a = base + i, b = base + (i + 1) % uint32_t(l.size());
      outline.insert(largest < 0.0 ? std::make_pair(b, a) : std::make_pair(a, b));
    }
    base += uint32_t(l.size());
  }
  for (const auto& [a, b] : outline)
    if (used.count({a, b}) != 1 || used.count({b, a}) != 0)
      return "outline edge " + std::to_string(a) + "->" + std::to_string(b) + " used " +
             std::to_string(used.count({a, b})) + " times, reverse " +
             std::to_string(used.count({b, a}));
  for (const auto& [a, b] : used)
    if (!outline.count({a, b}) && (used.count({a, b}) != 1 || used.count({b, a}) != 1))
      return "inner edge " + std::to_string(a) + "->" + std::to_string(b) + " unmatched";
  return {};
}

// Fills exactly the region: triangles turn counter-clockwise with real area, lie inside the
// outline, add up to its area, and use every outline point and edge (no T-junctions on
// straight runs).
void ExpectExactFill(const std::vector<Loop>& loops, double area, const std::string& name) {
  SCOPED_TRACE(name);
  Filled f = Fill(loops);
  EXPECT_TRUE(f.clean);
  EXPECT_EQ(EdgeProblem(loops, f), "");
  double sum = 0.0;
  std::set<uint32_t> used;
  for (size_t t = 0; t < f.tris.size(); t += 3) {
    double a = TriArea(f, t);
    EXPECT_GT(a, 1e-9 * area) << "triangle " << t / 3;
    sum += a;
    dvec2 centroid =
        (f.points[f.tris[t]] + f.points[f.tris[t + 1]] + f.points[f.tris[t + 2]]) / 3.0;
    EXPECT_TRUE(Inside(loops, centroid)) << "triangle " << t / 3 << " outside";
    used.insert(f.tris.begin() + t, f.tris.begin() + t + 3);
  }
  EXPECT_NEAR(sum, area, 1e-9 * area);
  EXPECT_EQ(used.size(), f.points.size());
}

TEST(PolygonTriangulator, FillsOutlinesWithHolesIslandsAndStraightRuns) {
  Loop collinear;  // a square with four extra points on every side
  for (int side = 0; side < 4; ++side)
    for (int k = 0; k < 5; ++k) {
      double t = k / 5.0;
      dvec2 corners[5] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
      collinear.push_back(corners[side] + (corners[side + 1] - corners[side]) * t);
    }
  Loop comb = {{0, 0}, {5, 0}, {5, 3}, {4, 3}, {4, 1}, {3, 1},
               {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
  const std::vector<Case> cases = {
      {"square", {Rect(0, 0, 2, 2)}, 4.0},
      {"collinear sides", {collinear}, 1.0},
      {"L shape", {{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}}, 3.0},
      {"comb", {comb}, 15.0 - 2 * 2.0},
      {"hole", {Rect(0, 0, 4, 4), Rect(1, 1, 3, 3, true)}, 12.0},
      {"two holes", {Rect(0, 0, 6, 3), Rect(1, 1, 2, 2, true), Rect(4, 1, 5, 2, true)}, 16.0},
      {"holes in a column",
       {Rect(0, 0, 3, 7), Rect(1, 1, 2, 2, true), Rect(1, 3, 2, 4, true), Rect(1, 5, 2, 6, true)},
       18.0},
      {"two islands", {Rect(0, 0, 1, 1), Rect(3, 0, 5, 1)}, 3.0},
      {"island in a hole", {Rect(0, 0, 10, 10), Rect(2, 2, 8, 8, true), Rect(4, 4, 6, 6)}, 68.0},
      {"all reversed", {Rect(0, 0, 4, 4, true), Rect(1, 1, 3, 3)}, 12.0},
  };
  for (const Case& c : cases) ExpectExactFill(c.loops, c.area, c.name);
}

TEST(PolygonTriangulator, RandomStarOutlinesAndRings) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> radius(0.3, 1.0);
  for (int round = 0; round < 40; ++round) {
    const int n = 5 + round * 3;
    Loop star;
    for (int i = 0; i < n; ++i) {
      double a = 2.0 * M_PI * i / n;
      double r = radius(rng);
      star.push_back({r * std::cos(a), r * std::sin(a)});
    }
    double area = 0.0;
    for (size_t i = 0, j = star.size() - 1; i < star.size(); j = i++)
      area += 0.5 * (star[j].x * star[i].y - star[i].x * star[j].y);
    // A small regular hole around the centre, which every star contains.
    Loop hole;
    for (int i = n - 1; i >= 0; --i) {
      double a = 2.0 * M_PI * i / n + 0.1;
      hole.push_back({0.1 * std::cos(a), 0.1 * std::sin(a)});
    }
    double holeArea = 0.5 * n * 0.01 * std::sin(2.0 * M_PI / n);
    ExpectExactFill({star}, area, "star " + std::to_string(round));
    ExpectExactFill({star, hole}, area - holeArea, "ring " + std::to_string(round));
  }
}

// Cut outlines of finely tessellated solids run nearly straight for many points (the fan round a
// sphere's pole, a shallow plane through a ring). Corners flatter than the tolerance are never
// ears, so such runs end as slivers; each must still get its triangles, or a hairline gap opens.
TEST(PolygonTriangulator, NearlyStraightRunsStayClosed) {
  auto lens = [](int n, double sag) {
    Loop l;  // a shallow arc over a straight base
    for (int i = 0; i <= n; ++i) {
      double x = -1.0 + 2.0 * i / n;
      l.push_back({x, sag * (1.0 - x * x)});
    }
    std::reverse(l.begin(), l.end());
    l.push_back({-1.0, 0.0 - sag * 0.5});
    l.push_back({1.0, 0.0 - sag * 0.5});
    return l;
  };
  auto jittered = [](int n, double jitter) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> d(-jitter, jitter);
    Loop l;  // a unit square whose sides wobble by a rounding error
    dvec2 corners[5] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    for (int side = 0; side < 4; ++side)
      for (int k = 0; k < n; ++k) {
        dvec2 p = corners[side] + (corners[side + 1] - corners[side]) * (double(k) / n);
        if (k > 0) p += dvec2(d(rng), d(rng));
        l.push_back(p);
      }
    return l;
  };
  struct Flat {
    std::string name;
    std::vector<Loop> loops;
    double precision;
  };
  const std::vector<Flat> cases = {
      {"lens, sag 1e-9", {lens(40, 1e-9)}, 0.0},
      {"lens, sag 1e-7", {lens(40, 1e-7)}, 0.0},
      {"lens, sag 1e-5", {lens(200, 1e-5)}, 1e-7},
      {"wobbling square", {jittered(30, 1e-9)}, 0.0},
      {"wobbling square, float data", {jittered(30, 1e-8)}, 1e-7},
      {"wobbling square with a hole", {jittered(30, 1e-9), Rect(0.4, 0.4, 0.6, 0.6, true)}, 0.0},
  };
  for (const Flat& c : cases) {
    SCOPED_TRACE(c.name);
    Filled f;
    std::vector<uint32_t> idx, off{0};
    for (const Loop& l : c.loops) {
      for (const dvec2& p : l) {
        idx.push_back(uint32_t(f.points.size()));
        f.points.push_back(p);
      }
      off.push_back(uint32_t(idx.size()));
    }
    PolygonTriangulator t;
    EXPECT_TRUE(t.Triangulate(f.points, idx, off, f.tris, c.precision));
    EXPECT_EQ(EdgeProblem(c.loops, f), "");
    // Slivers may lean by the tolerance, never more.
    for (size_t k = 0; k < f.tris.size(); k += 3) EXPECT_GT(TriArea(f, k), -1e-12) << k / 3;
  }
}

TEST(PolygonTriangulator, BadOutlinesGiveNoSlivers) {
  // A bow tie with unequal lobes, a loop with no area, and an index past the points.
  Filled bowTie = Fill({{{0, 0}, {3, 3}, {3, 0}, {0, 1}}});
  for (size_t t = 0; t < bowTie.tris.size(); t += 3) EXPECT_GT(TriArea(bowTie, t), 0.0);
  Filled flat = Fill({{{0, 0}, {1, 1}, {2, 2}}});
  EXPECT_TRUE(flat.tris.empty());
  std::vector<dvec2> pts = {{0, 0}, {1, 0}, {1, 1}};
  std::vector<uint32_t> idx = {0, 1, 7}, off = {0, 3}, out;
  PolygonTriangulator t;
  EXPECT_FALSE(t.Triangulate(pts, idx, off, out));
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace carvex
