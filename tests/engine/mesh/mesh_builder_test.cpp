/*
 * Builds each procedural shape and compares it with a volume worked out by hand, then feeds the
 * builders bad and huge settings. The first test runs one table of cases through the same checks:
 * closed surface, outward normals, no sliver triangles, UVs in 0..1 and up-to-date bounds. The
 * other two capture the log, because a builder reports a bad setting there and returns either a
 * corrected mesh or an empty one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/mesh/extrusion_builder.h"
#include "engine/mesh/mesh_builder.h"
#include "mesh_checks.h"
#include "support/log_capture.h"

namespace carvex {
namespace {

/// Area of a regular n-gon over the area of its circumcircle.
double PolygonFactor(int n) {
  // The n triangles from the centre each have area r^2/2 * sin(2 pi / n), divided here by pi *
  // r^2. For n = 4 that is 2 / pi, about 0.637.
  return n / (2.0 * M_PI) * std::sin(2.0 * M_PI / n);
}

// One row of the shape table. The mesh is built only when the loop calls `build`, so a failure is
// reported under the case's name.
struct BuilderCase {
  std::string name;
  std::function<Mesh()> build;
  double volume;
  double tolerance;  ///< relative
};

// Points are (radius, height). The profile starts and ends on the axis, x = 0, which lets the
// turned surface close without caps.
const std::vector<Vec2> kCup = {{0, 0},        {0.4f, 0},      {0.4f, 0.6f},
                                {0.35f, 0.6f}, {0.35f, 0.05f}, {0, 0.05f}};
// Area 2 * 1 + 1 * 1 = 3, so a depth of 0.2 gives the expected volume 0.6.
const std::vector<Vec2> kL = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};

TEST(MeshBuilder, ShapesAreClosedWithOutwardNormalsAndTheirVolume) {
  const double r = 0.5, pi = M_PI;
  // A solid of radius 0.4 and height 0.6 minus a hollow of radius 0.35 and depth 0.55. With 48
  // segments every cross-section shrinks by the same polygon factor, so the tolerance can stay
  // tight.
  const double cupVolume = PolygonFactor(48) * pi * (0.4 * 0.4 * 0.6 - 0.35 * 0.35 * 0.55);
  const std::vector<BuilderCase> cases = {
      {"unit box", [] { return MakeBox(); }, 1.0, 1e-6},
      {"subdivided box",
       [] {
         return MakeBox({.size = {2, 3, 4}, .subdivisions = 3});
       },
       24.0, 1e-6},
      {"cylinder", [] { return MakeCylinder({.segments = 64}); }, PolygonFactor(64) * pi * r * r,
       1e-5},
      {"sphere", [] { return MakeSphere({.segments = 64, .rings = 32}); }, 4.0 / 3 * pi * r * r * r,
       1e-2},
      {"capsule", [] { return MakeCapsule({.segments = 64, .rings = 16}); },
       pi * 0.0625 * 0.5 + 4.0 / 3 * pi * 0.015625, 1e-2},
      {"torus", [] { return MakeTorus({.majorSegments = 64, .minorSegments = 32}); },
       2 * pi * pi * 0.5 * 0.15 * 0.15, 1e-2},
      {"cup lathe", [] { return MakeLathe({.profile = kCup, .segments = 48}); }, cupVolume, 1e-5},
      {"cup lathe, profile top down",
       [] {
         std::vector<Vec2> p(kCup.rbegin(), kCup.rend());
         return MakeLathe({.profile = p, .segments = 48});
       },
       cupVolume, 1e-5},
      {"L extrusion", [] { return MakeExtrusion({.outline = kL, .depth = 0.2f}); }, 0.6, 1e-6},
      {"L extrusion, clockwise, rounded bevel",
       [] {
         // The reversed outline must still give outward normals. The 5 percent tolerance leaves
         // room for what the bevel cuts off.
         std::vector<Vec2> p(kL.rbegin(), kL.rend());
         return MakeExtrusion({.outline = p, .depth = 0.2f, .bevel = 0.05f, .bevelSegments = 4});
       },
       0.6, 0.05},
      {"frame with a hole, chamfered",
       [] {
         // Integrating 3 - 12w over w from 0 to 0.1 gives 0.24 per chamfer; with the straight
         // middle, 0.3 deep, the total is 0.48 + 0.9 = 1.38.
         return MakeExtrusion({.outline = {{0, 0}, {2, 0}, {2, 2}, {0, 2}},
                               .holes = {{{0.5f, 0.5f}, {1.5f, 0.5f}, {1.5f, 1.5f}, {0.5f, 1.5f}}},
                               .depth = 0.5f,
                               .bevel = 0.1f});
       },
       // Cross-section (2 - 2w)^2 - (1 + 2w)^2 = 3 - 12w at inset w, the chamfers w = 0.1 .. 0.
       2 * (3 * 0.1 - 6 * 0.01) + 3 * 0.3, 1e-5},
  };
  for (const BuilderCase& c : cases) {
    SCOPED_TRACE(c.name);
    Mesh m = c.build();
    // Fatal on failure, since the checks below index positions and normals through the mesh's
    // indices.
    ASSERT_TRUE(m.IsValid(true));
    ASSERT_TRUE(m.HasNormals() && m.HasUvs());
    ASSERT_EQ(m.submeshes.size(), 1u);
    EXPECT_EQ(testing::ClosureProblem(m), "");
    EXPECT_NEAR(m.Volume(), c.volume, c.tolerance * c.volume);
    EXPECT_EQ(testing::NormalsAgainstWinding(m), 0);
    EXPECT_GT(testing::SmallestRelativeArea(m), 1e-9);
    for (const Vec2& uv : m.uvs) {
      EXPECT_TRUE(uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1) << uv.x << ", " << uv.y;
      // One bad coordinate is enough; without the break a broken mesh would print a failure for
      // every vertex.
      if (!(uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1)) break;
    }
    for (const Vec3& n : m.normals) ASSERT_NEAR(glm::length(n), 1.0f, 1e-4f);
    // Copied before the recalculation overwrites it; exact equality shows the builder left the
    // bounds up to date.
    Bounds b = m.bounds;
    m.RecalculateBounds();
    EXPECT_EQ(b.min, m.bounds.min);
    EXPECT_EQ(b.max, m.bounds.max);
  }
}

TEST(MeshBuilder, SphereTriangleCountAndBadArgumentsFallBack) {
  // The two pole rings have 100 triangles each and the 48 between them 200 each: 200 + 9600 =
  // 9800.
  EXPECT_EQ(MakeSphere({.segments = 100, .rings = 50}).TriangleCount(), 2u * 100 * 49);
  testing::LogCapture log;
  Mesh s = MakeSphere({.radius = -1.0f, .segments = 1, .rings = 0});
  EXPECT_TRUE(log.Contains("sphere radius"));
  EXPECT_TRUE(log.Contains("sphere segments 1 raised to 3"));
  EXPECT_EQ(testing::ClosureProblem(s), "");
  EXPECT_TRUE(MakeLathe({.profile = {{1, 1}}}).positions.empty());
  // Three points on one line enclose no area, so nothing can be extruded.
  EXPECT_TRUE(MakeExtrusion({.outline = {{0, 0}, {1, 1}, {2, 2}}}).positions.empty());
  EXPECT_TRUE(log.Contains("lathe profile"));
  EXPECT_TRUE(log.Contains("extrusion outline"));
}

// Counts read from content are bounded: two billion segments once overflowed a sphere's int
// arithmetic and made a lathe allocate until the machine ran out (24 GB).
TEST(MeshBuilder, HugeCountsAreLoggedAndBuildAMeshOfBoundedSize) {
  constexpr int kHuge = 2147483647;
  std::vector<Vec2> longProfile;
  // 1001 points by 1024 segments is about a million vertices: the segment count alone is within
  // its limit, but the product is not.
  for (int i = 0; i <= 1000; ++i) longProfile.push_back({0.5f + 0.1f * std::sin(i * 0.1f), i * 0.001f});
  longProfile.front().x = 0.0f;
  longProfile.back().x = 0.0f;
  std::vector<Vec2> manyPoints;
  for (int i = 0; i < 5000; ++i)
    manyPoints.push_back({std::cos(i * 2.0f * kPi / 5000), std::sin(i * 2.0f * kPi / 5000)});
  struct Case {
    const char* name;
    std::function<Mesh()> build;
    const char* logged;
    // True where the given points themselves are too many. An excessive count is lowered instead
    // and still builds a mesh.
    bool empty;
  };
  const Case cases[] = {
      {"sphere", [] { return MakeSphere({.segments = kHuge, .rings = 12}); }, "sphere segments 2147483647 is above the limit of 1024", false},
      {"sphere rings", [] { return MakeSphere({.segments = 8, .rings = kHuge}); }, "sphere rings 2147483647 is above the limit", false},
      {"box", [] { return MakeBox({.subdivisions = kHuge}); }, "box subdivisions 2147483647 is above", false},
      {"cylinder", [] { return MakeCylinder({.segments = kHuge}); }, "cylinder segments 2147483647 is above", false},
      {"capsule", [] { return MakeCapsule({.segments = 8, .rings = kHuge}); }, "capsule rings 2147483647 is above", false},
      {"torus", [] { return MakeTorus({.majorSegments = kHuge, .minorSegments = 8}); }, "torus major segments 2147483647 is above", false},
      {"lathe", [] { return MakeLathe({.profile = kCup, .segments = kHuge}); }, "lathe segments 2147483647 is above", false},
      {"long lathe", [&] { return MakeLathe({.profile = longProfile, .segments = 1024}); }, "vertices; using", false},
      {"lathe of too many points", [&] { return MakeLathe({.profile = manyPoints, .segments = 8}); }, "lathe profile of 5000 points", true},
      {"bevel", [] { return MakeExtrusion({.outline = kL, .bevel = 0.01f, .bevelSegments = kHuge}); }, "bevel segments 2147483647 is above", false},
      {"outline", [&] { return MakeExtrusion({.outline = manyPoints}); }, "extrusion of 5000 outline points", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::LogCapture log;
    const Mesh m = c.build();
    EXPECT_TRUE(log.Contains(c.logged));
    EXPECT_EQ(m.positions.empty(), c.empty);
    EXPECT_LE(m.positions.size(), kMaxMeshVertices);
  }
}

}  // namespace
}  // namespace carvex
