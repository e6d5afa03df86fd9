/*
 * Cuts generated meshes with planes and checks the two pieces, their caps, the slicer's
 * statistics, its log messages and its allocations. The first test runs a table of cuts through
 * one shared checker, which measures both pieces against the source and the plane. The other tests
 * cover what the table leaves out, such as misses, cap UVs, broken input, loose seams and reused
 * buffers. LastStats() tells of the slicer's latest cut, so it is read before the next one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/mesh/extrusion_builder.h"
#include "engine/mesh/mesh_builder.h"
#include "engine/mesh/mesh_slicer.h"
#include "mesh_checks.h"
#include "support/allocation_counter.h"
#include "support/log_capture.h"

namespace carvex {
namespace {

// Sums n triangles that meet at the centre, each with the angle 2 pi / n there. For n = 4 and
// radius 1 that is 0.5 * 4 * sin(pi / 2) = 2, the square with diagonal 2.
double PolygonArea(int n, double circumradius) {
  return 0.5 * n * circumradius * circumradius * std::sin(2.0 * M_PI / n);
}

const std::vector<Vec2> kL = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};

// The plane is in world space and the pose takes the mesh there. The normal need not have unit
// length.
struct SliceCase {
  std::string name;
  std::function<Mesh()> build;
  Mat4 pose;
  SlicePlane plane;
  double capArea;  ///< expected area of each cap; negative: not checked
};

Mat4 Identity() {
  return Mat4(1.0f);
}

// What every cut must give: two closed, consistently wound pieces on their own sides of the
// plane, whose volumes add up to the source's, without zero-area triangles, with the cap as the
// last submesh facing out of its piece.
void ExpectGoodCut(const SliceCase& c) {
  SCOPED_TRACE(c.name);
  Mesh source = c.build();
  MeshSlicer slicer;
  std::optional<SliceResult> cut = slicer.Slice(source, c.pose, c.plane);
  // Fatal only for this function: the table's loop goes on with the next case.
  ASSERT_TRUE(cut.has_value());
  EXPECT_TRUE(slicer.LastStats().capClean);
  EXPECT_EQ(slicer.LastStats().openChains, 0u);

  const Vec3 nw = glm::normalize(c.plane.normal);
  const Mat3 a(c.pose);
  // With world = a * local + t, dot(nw, world) has the gradient transpose(a) * nw in local space,
  // so no inverse is needed. The mirrored box's scale of -1 in x turns nw = (1, 0, 0) into (-1, 0,
  // 0).
  const Vec3 nLocal = glm::normalize(glm::transpose(a) * nw);
  // The bounds' diagonal taken to world space, so the side check below scales with the object:
  // 1.73 for the unit cube, which allows 1.7e-5.
  const float size = glm::length(a * source.bounds.Size());
  const Mesh* pieces[2] = {&cut->upper, &cut->lower};
  double volume = 0.0;
  for (int k = 0; k < 2; ++k) {
    const Mesh& m = *pieces[k];
    SCOPED_TRACE(k == 0 ? "upper" : "lower");
    ASSERT_TRUE(m.IsValid(true));
    EXPECT_EQ(testing::ClosureProblem(m), "");
    EXPECT_GT(testing::SmallestRelativeArea(m), 1e-12);
    EXPECT_EQ(testing::NormalsAgainstWinding(m), 0);
    // Pieces stay in the source's local space, so their volumes compare with the source's without
    // the pose's scale.
    volume += m.Volume();

    float worst = 0.0f;
    for (const Vec3& p : m.positions) {
      float d = glm::dot(nw, Vec3(c.pose * Vec4(p, 1.0f)) - c.plane.point);
      // The upper piece lies on the normal's side, where d >= 0, so its error is -d; the lower's
      // is d. Points on the right side leave worst at 0.
      worst = std::max(worst, k == 0 ? -d : d);
    }
    EXPECT_LE(worst, 1e-5f * size);

    ASSERT_EQ(m.submeshes.size(), source.submeshes.size() + 1);
    const SubMesh& cap = m.submeshes.back();
    EXPECT_GT(cap.indexCount, 0u);
    // The upper piece continues along the normal, so its cap faces back against it.
    const Vec3 out = k == 0 ? -nLocal : nLocal;
    for (uint32_t i = cap.indexStart; i < cap.indexStart + cap.indexCount; ++i) {
      ASSERT_NEAR(glm::dot(m.normals[m.indices[i]], out), 1.0f, 1e-5f);
    }
    if (c.capArea >= 0.0) {
      EXPECT_NEAR(m.Area(int(m.submeshes.size()) - 1), c.capArea, 1e-4 * c.capArea);
    }
  }
  EXPECT_NEAR(volume, source.Volume(), 1e-4 * std::abs(source.Volume()));
}

TEST(MeshSlicer, CutsGiveClosedPiecesOnTheirSides) {
  auto sphere10k = [] { return MakeSphere({.segments = 100, .rings = 50}); };
  auto torus = [] { return MakeTorus({.majorSegments = 64, .minorSegments = 32}); };
  // The plane cuts the ring into 64-sided polygons, not circles. Circles would give pi * (0.65 *
  // 0.65 - 0.35 * 0.35) = 0.9425, which is 0.16 % above the polygons' 0.9410 and too far off for
  // the 1e-4 tolerance.
  const double annulus = PolygonArea(64, 0.65) - PolygonArea(64, 0.35);
  const std::vector<SliceCase> cases = {
      {"unit cube at x = 0.3",
       [] { return MakeBox(); },
       Identity(),
       {{0.3f, 0, 0}, {1, 0, 0}},
       1.0},
      {"10k sphere at x = 0.3", sphere10k, Identity(), {{0.3f, 0, 0}, {1, 0, 0}}, -1},
      {"subdivided box through a vertex grid",
       [] { return MakeBox({.subdivisions = 4}); },
       Identity(),
       {{0.25f, 0, 0}, {1, 0, 0}},
       1.0},
      {"box through its centre, slanted",
       [] { return MakeBox({.subdivisions = 2}); },
       Identity(),
       {{0, 0, 0}, {1, 1, 0}},
       std::sqrt(2.0)},
      {"sphere through its equator ring", sphere10k, Identity(), {{0, 0, 0}, {0, 1, 0}}, -1},
      {"sphere through its seam and poles", sphere10k, Identity(), {{0, 0, 0}, {0, 0, -1}}, -1},
      // Passes 6 mm from the pole, across the fan of thin triangles round it: the outline runs
      // nearly straight there, which once left the cap one triangle short.
      {"sphere grazing its pole fan",
       sphere10k,
       Identity(),
       {{0.168899f, 0.123933f, -0.033709f}, {-0.757227f, 0.160936f, -0.633014f}},
       -1},
      {"posed sphere, slanted plane",
       sphere10k,
       MeshSlicer::PoseMatrix({1, 2, 3}, Euler(30, 45, 10), {1, 2, 0.5f}),
       {{1.1f, 2, 3}, {1, 0.2f, 0}},
       -1},
      {"mirrored box",
       [] { return MakeBox(); },
       MeshSlicer::PoseMatrix({}, QuatIdentity(), {-1, 1, 1}),
       {{0.2f, 0, 0}, {1, 0, 0}},
       1.0},
      {"torus across its axis: annulus", torus, Identity(), {{0, 0, 0}, {0, 1, 0}}, annulus},
      {"torus along its axis: two islands",
       torus,
       Identity(),
       {{0, 0, 0}, {1, 0, 0}},
       2 * PolygonArea(32, 0.15)},
      {"cup through its rim",
       [] {
         // Up the outer wall, over the rim and down the inner wall to a floor 0.05 thick. The
         // plane at x = 0.1 passes through the hollow (radius 0.35), so the outline is a concave
         // U.
         return MakeLathe(
             {.profile =
                  {{0, 0}, {0.4f, 0}, {0.4f, 0.6f}, {0.35f, 0.6f}, {0.35f, 0.05f}, {0, 0.05f}},
              .segments = 48});
       },
       Identity(),
       {{0.1f, 0, 0}, {1, 0, 0}},
       -1},
      {"L prism across: concave cap",
       [] { return MakeExtrusion({.outline = kL, .depth = 1}); },
       Identity(),
       {{0, 0, 0.1f}, {0, 0, 1}},
       3.0},
      {"L prism along its inner face",
       [] { return MakeExtrusion({.outline = kL, .depth = 1}); },
       Identity(),
       {{1, 0, 0}, {1, 0, 0}},
       1.0},
      {"bevelled L prism, slanted",
       [] {
         return MakeExtrusion({.outline = kL, .depth = 0.4f, .bevel = 0.05f, .bevelSegments = 3});
       },
       Identity(),
       {{1, 1, 0}, {1, 0.5f, 0.3f}},
       -1},
  };
  for (const SliceCase& c : cases) ExpectGoodCut(c);
}

TEST(MeshSlicer, ConcaveCapStaysInsideTheOutline) {
  Mesh prism = MakeExtrusion({.outline = kL, .depth = 1});
  MeshSlicer slicer;
  auto cut = slicer.Slice(prism, Identity(), {{0, 0, 0.1f}, {0, 0, 1}});
  ASSERT_TRUE(cut);
  const Mesh& m = cut->lower;
  const SubMesh& cap = m.submeshes.back();
  for (uint32_t i = cap.indexStart; i < cap.indexStart + cap.indexCount; i += 3) {
    // A triangle across the notch, with corners (2, 1), (1, 1) and (1, 2), would have its centroid
    // at (1.33, 1.33) and fail the test below.
    Vec3 c = (m.positions[m.indices[i]] + m.positions[m.indices[i + 1]] +
              m.positions[m.indices[i + 2]]) /
             3.0f;
    // Inside the L: the 2 x 2 square without its top-right quarter.
    EXPECT_TRUE(c.x > 0 && c.y > 0 && c.x < 2 && c.y < 2 && !(c.x > 1 && c.y > 1))
        << c.x << ", " << c.y;
  }
}

TEST(MeshSlicer, PlaneMissingTheMeshGivesNothing) {
  Mesh cube = MakeBox();
  MeshSlicer slicer;
  // Touching is not cutting, whichever way the normal points. The third plane is two float steps
  // outside the face at 0.5. For the last one the cube's lowest corner reaches -0.5 * (0.3 + 1 +
  // 0.2) = -0.75 along the normal, well short of the plane's -3.
  const std::vector<SlicePlane> misses = {
      {{2, 0, 0}, {1, 0, 0}},     // beside it
      {{0.5f, 0, 0}, {1, 0, 0}},  // along a face
      {{0.5f + 1e-7f, 0, 0}, {-1, 0, 0}},
      {{0, -3, 0}, {0.3f, 1, 0.2f}},
  };
  for (const SlicePlane& p : misses) EXPECT_FALSE(slicer.Slice(cube, Identity(), p));
  // The same plane cuts once the object is moved onto it.
  EXPECT_TRUE(slicer.Slice(cube, MeshSlicer::PoseMatrix({2, 0, 0}, QuatIdentity(), Vec3(1)),
                           {{2, 0, 0}, {1, 0, 0}}));
}

TEST(MeshSlicer, KeepsSubmeshesAndMapsTheCapOntoTheRegion) {
  Mesh box = MakeBox();
  box.submeshes = {{0, 18}, {18, 18}};  // three faces each
  MeshSlicer slicer;
  const UvRect region{{0.25f, 0.5f}, {0.75f, 1.0f}};
  auto cut = slicer.Slice(box, Identity(), {{0.1f, 0, 0}, {1, 0, 0}}, region);
  ASSERT_TRUE(cut);
  for (const Mesh* m : {&cut->upper, &cut->lower}) {
    ASSERT_EQ(m->submeshes.size(), 3u);
    Vec2 lo(1e9f), hi(-1e9f);
    const SubMesh& cap = m->submeshes[2];
    EXPECT_EQ(cap.indexStart, m->submeshes[1].indexStart + m->submeshes[1].indexCount);
    for (uint32_t i = cap.indexStart; i < cap.indexStart + cap.indexCount; ++i) {
      lo = glm::min(lo, m->uvs[m->indices[i]]);
      hi = glm::max(hi, m->uvs[m->indices[i]]);
    }
    EXPECT_NEAR(lo.x, 0.25f, 1e-6f);
    EXPECT_NEAR(lo.y, 0.5f, 1e-6f);
    EXPECT_NEAR(hi.x, 0.75f, 1e-6f);
    EXPECT_NEAR(hi.y, 1.0f, 1e-6f);
  }
  // Both halves of the source submeshes together hold the source's area.
  for (int s = 0; s < 2; ++s)
    EXPECT_NEAR(cut->upper.Area(s) + cut->lower.Area(s), box.Area(s), 1e-5);
}

TEST(MeshSlicer, BadInputIsLoggedNotFatal) {
  testing::LogCapture log;
  MeshSlicer slicer;
  Mesh cube = MakeBox();
  EXPECT_FALSE(slicer.Slice(cube, Identity(), {{0, 0, 0}, {0, 0, 0}}));
  EXPECT_TRUE(log.Contains("slice plane unusable"));
  EXPECT_FALSE(slicer.Slice(cube, Mat4(0.0f), {{0, 0, 0}, {1, 0, 0}}));
  EXPECT_TRUE(log.Contains("matrix is degenerate"));

  Mesh broken = cube;
  // Spoils the second triangle (indices 3 to 5) only; unlike the NaN below, this must not stop the
  // cut.
  broken.indices[4] = 999;
  broken.normals.pop_back();  // a channel of the wrong size is left out
  broken.submeshes = {{0, 40}, {0, 36}, {0, 36}};  // past the end, and overlapping
  auto cut = slicer.Slice(broken, Identity(), {{0, 0, 0}, {1, 0, 0}});
  ASSERT_TRUE(cut);
  EXPECT_TRUE(log.Contains("indices >= vertex count 24"));
  EXPECT_TRUE(log.Contains("submesh ranges"));
  EXPECT_TRUE(cut->upper.normals.empty());
  EXPECT_TRUE(cut->upper.IsValid());

  // A vertex that is not a number.
  Mesh nan = MakeSphere();
  nan.positions[40].x = std::nanf("");
  // The plane goes through the sphere's centre and would cut it, so the refusal comes from the one
  // NaN.
  EXPECT_FALSE(slicer.Slice(nan, Identity(), {{0, 0, 0}, {1, 0, 0}}));
  EXPECT_TRUE(log.Contains("positions that are not finite"));
}

TEST(MeshSlicer, SeamsThatDifferSlightlyStillClose) {
  // Imported meshes often carry seam copies a rounding apart: nudge one face's corners.
  Mesh cube = MakeBox();
  // The box has 24 vertices, four per face, so these are one face's own copies. They now lie about
  // 3.6e-7 from the neighbours' copies and no longer match them exactly.
  for (size_t i = 0; i < 4; ++i) cube.positions[i] += Vec3(0, 3e-7f, -2e-7f);
  MeshSlicer slicer;
  auto cut = slicer.Slice(cube, Identity(), {{0, 0, 0}, {0, 0, 1}});
  ASSERT_TRUE(cut);
  EXPECT_EQ(slicer.LastStats().openChains, 0u);
  EXPECT_EQ(slicer.LastStats().joinedLoops, 1u);
  EXPECT_NEAR(cut->upper.Area(1), 1.0, 1e-5);

  // A tube open at both ends, cut along its axis: two outline pieces that cannot close.
  Mesh tube = MakeLathe({.profile = {{0.5f, 0}, {0.5f, 1}}, .segments = 16});
  auto halves = slicer.Slice(tube, Identity(), {{0, 0, 0}, {1, 0, 0}});
  ASSERT_TRUE(halves);
  // The plane meets the wall on two opposite sides, each giving a line with two free ends.
  EXPECT_EQ(slicer.LastStats().openChains, 2u);
  EXPECT_FALSE(slicer.LastStats().capClean);
  // The cap submesh is kept even when empty, so the submesh count does not depend on the outline
  // closing.
  EXPECT_EQ(halves->upper.submeshes.back().indexCount, 0u);
  EXPECT_TRUE(halves->upper.IsValid());
}

TEST(MeshSlicer, RepeatedCutsAllocateOnlyTheirOutput) {
  Mesh sphere = MakeSphere({.segments = 100, .rings = 50});
  MeshSlicer slicer;
  const SlicePlane plane{{0.1f, 0, 0}, {1, 0.1f, 0}};
  Mesh upper, lower;
  // The first cut may grow the slicer's buffers and both outputs; the same mesh and plane
  // afterwards need no more room.
  ASSERT_TRUE(slicer.Slice(sphere, Identity(), plane, upper, lower));  // warm-up
  {
    testing::AllocationScope allocations;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(slicer.Slice(sphere, Identity(), plane, upper, lower));
    EXPECT_EQ(allocations.Count(), 0u) << "cuts into reused meshes";
  }

  testing::AllocationScope allocations;
  // The slicer is already warm, so only the new meshes' arrays count. An array grown in steps
  // would push the count over 10.
  auto fresh = slicer.Slice(sphere, Identity(), plane);
  ASSERT_TRUE(fresh);
  // Positions, normals, UVs, indices and submeshes of each piece.
  EXPECT_EQ(allocations.Count(), 10u) << "cut into new meshes";
  EXPECT_EQ(fresh->upper.indices, upper.indices);
}

}  // namespace
}  // namespace carvex
