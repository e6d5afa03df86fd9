// Random cuts of the builders' meshes: every piece must come out closed and outward-wound, the
// two volumes must add up to the source's, every cap vertex must face out of its piece, and the
// slicer's statistics must call a cap clean only when it is.
//
// The seeds are fixed, so a failure repeats. CARVEX_SLICE_CUTS sets the number of cuts (default
// 2,400, a few seconds in a Debug build); a bigger count makes this a soak, e.g.
//   CARVEX_SLICE_CUTS=200000 engine_mesh_test --gtest_filter='SliceProperty.*'
// (the Release build's program, in build/release/tests/engine/mesh).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/mesh/extrusion_builder.h"
#include "engine/mesh/mesh_builder.h"
#include "engine/mesh/mesh_slicer.h"
#include "mesh_checks.h"

namespace carvex {
namespace {

std::vector<Vec2> Star(int points, float outer, float inner, Vec2 centre = {0, 0}) {
  std::vector<Vec2> outline;
  for (int i = 0; i < 2 * points; ++i) {
    float a = float(M_PI) * i / points;
    float r = i % 2 ? inner : outer;
    outline.push_back(centre + Vec2(r * std::sin(a), r * std::cos(a)));
  }
  return outline;
}

struct Subject {
  const char* name;
  Mesh mesh;
};

const std::vector<Subject>& Subjects() {
  static const std::vector<Subject> subjects = [] {
    std::vector<Subject> s;
    s.push_back({"sphere 10k", MakeSphere({.segments = 100, .rings = 50})});
    // The game's bottle: nearly straight walls, so cut outlines run nearly collinear.
    s.push_back({"lathed bottle",
                 MakeLathe({.profile = {{0, 0},
                                        {0.11f, 0},
                                        {0.12f, 0.02f},
                                        {0.12f, 0.36f},
                                        {0.1f, 0.44f},
                                        {0.05f, 0.52f},
                                        {0.04f, 0.66f},
                                        {0.045f, 0.7f},
                                        {0, 0.7f}},
                            .segments = 20})});
    s.push_back({"bevelled star", MakeExtrusion({.outline = Star(5, 0.5f, 0.2f),
                                                 .depth = 0.3f,
                                                 .bevel = 0.04f,
                                                 .bevelSegments = 3})});
    s.push_back({"holed bevelled plate",
                 MakeExtrusion({.outline = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}},
                                .holes = {{{-0.3f, -0.2f}, {-0.3f, 0.2f}, {-0.1f, 0.2f}, {-0.1f, -0.2f}},
                                          Star(6, 0.15f, 0.1f, {0.2f, 0})},
                                .depth = 0.2f,
                                .bevel = 0.03f,
                                .bevelSegments = 2})});
    s.push_back({"subdivided box", MakeBox({.size = {1, 0.6f, 0.4f}, .subdivisions = 3})});
    s.push_back({"torus", MakeTorus({.majorSegments = 48, .minorSegments = 24})});
    s.push_back({"cup", MakeLathe({.profile = {{0, 0},
                                               {0.4f, 0},
                                               {0.4f, 0.6f},
                                               {0.35f, 0.6f},
                                               {0.35f, 0.05f},
                                               {0, 0.05f}},
                                   .segments = 48})});
    s.push_back({"capsule", MakeCapsule({.segments = 32, .rings = 8})});
    s.push_back({"cylinder", MakeCylinder({.segments = 40})});
    return s;
  }();
  return subjects;
}

/// Uniform numbers from a 64-bit generator, the same on every standard library.
struct Dice {
  std::mt19937_64 gen;
  double Unit() { return double(gen() >> 11) * 0x1.0p-53; }
  float Range(double lo, double hi) { return float(lo + (hi - lo) * Unit()); }
  size_t Pick(size_t n) { return size_t(Unit() * double(n)) % n; }
  Vec3 Direction() {
    while (true) {
      Vec3 d(Range(-1, 1), Range(-1, 1), Range(-1, 1));
      float l2 = glm::dot(d, d);
      if (l2 > 1e-4f && l2 <= 1.0f) return d / std::sqrt(l2);
    }
  }
};

enum PlaneKind { kAnywhere, kThroughVertex, kThroughEdge, kAlongFace, kAxisAtVertex, kNearTangent };
constexpr int kPlaneKinds = 6;
const char* const kKindNames[kPlaneKinds] = {"anywhere",   "through a vertex",   "through an edge",
                                             "along a face", "axis at a vertex", "near-tangent"};

Mat4 RandomPose(Dice& dice, bool posed) {
  if (!posed) return Mat4(1.0f);
  Vec3 scale(dice.Range(0.3, 3), dice.Range(0.3, 3), dice.Range(0.3, 3));
  if (dice.Unit() < 0.15) scale.x = -scale.x;  // mirrored
  Quat rot = Euler(dice.Range(0, 360), dice.Range(0, 360), dice.Range(0, 360));
  Vec3 at(dice.Range(-3, 3), dice.Range(-3, 3), dice.Range(-3, 3));
  if (dice.Unit() < 0.1) at.z += 400.0f;  // far down a long row of tables
  return MeshSlicer::PoseMatrix(at, rot, scale);
}

SlicePlane RandomPlane(Dice& dice, const Mesh& mesh, const Mat4& pose, int kind) {
  auto world = [&](const Vec3& p) { return Vec3(pose * Vec4(p, 1.0f)); };
  const size_t tri = dice.Pick(mesh.TriangleCount());
  const Vec3 p0 = world(mesh.positions[mesh.indices[tri * 3]]);
  const Vec3 p1 = world(mesh.positions[mesh.indices[tri * 3 + 1]]);
  const Vec3 p2 = world(mesh.positions[mesh.indices[tri * 3 + 2]]);
  switch (kind) {
    case kThroughVertex:
      return {p0, dice.Direction()};
    case kThroughEdge: {
      Vec3 n = glm::cross(p1 - p0, dice.Direction());
      return {p0, glm::dot(n, n) > 0 ? n : dice.Direction()};
    }
    case kAlongFace: {
      Vec3 n = glm::cross(p1 - p0, p2 - p0);
      return {p0, glm::dot(n, n) > 0 ? n : dice.Direction()};
    }
    case kAxisAtVertex: {
      // A plane of constant local x, y or z: through whole vertex rings of the builders' meshes.
      const Mat3 inverseT = glm::transpose(glm::inverse(Mat3(pose)));
      return {p0, inverseT[int(dice.Pick(3))]};
    }
    case kNearTangent: {
      const Vec3 n = dice.Direction();
      float top = -1e30f;
      for (const Vec3& p : mesh.positions) top = std::max(top, glm::dot(n, world(p)));
      const float size = glm::length(Mat3(pose) * mesh.bounds.Size());
      static const float kDepths[] = {6e-6f, 2e-5f, 1e-4f, 1e-3f, 1e-2f};
      return {n * (top - kDepths[dice.Pick(5)] * size), n};
    }
    default: {
      const Vec3 lo = mesh.bounds.min, hi = mesh.bounds.max;
      Vec3 local(dice.Range(lo.x, hi.x), dice.Range(lo.y, hi.y), dice.Range(lo.z, hi.z));
      return {world(local), dice.Direction()};
    }
  }
}

/// Empty when the cut is sound, otherwise what is wrong with it.
std::string CutProblem(const Mesh& source, const Mat4& pose, const SlicePlane& plane,
                       const SliceResult& cut, const SliceStats& stats) {
  const Vec3 nLocal = glm::normalize(glm::transpose(Mat3(pose)) * glm::normalize(plane.normal));
  std::string problem;
  bool closed = true;
  double volume = 0.0;
  for (int k = 0; k < 2; ++k) {
    const Mesh& m = k == 0 ? cut.upper : cut.lower;
    const std::string piece = k == 0 ? "upper: " : "lower: ";
    if (!m.IsValid()) return piece + "invalid arrays";
    // A groove whose floor lies in the plane leaves two wedges touching along it: a closed
    // solid that uses that edge twice each way.
    std::string open = testing::ClosureProblem(m, true);
    if (!open.empty()) {
      closed = false;
      if (problem.empty()) problem = piece + open;
    }
    const double v = m.Volume();
    if (!(v > 0.0) && problem.empty()) problem = piece + "wound inward (volume " + std::to_string(v) + ")";
    volume += v;
    const SubMesh& cap = m.submeshes.back();
    const Vec3 out = k == 0 ? -nLocal : nLocal;
    for (uint32_t i = cap.indexStart; i < cap.indexStart + cap.indexCount; ++i)
      if (!(glm::dot(m.normals[m.indices[i]], out) > 1.0f - 1e-5f)) {
        if (problem.empty()) problem = piece + "a cap normal does not face out";
        break;
      }
    if (problem.empty()) {
      // Turned over: the far corner lies on the wrong side of the other two by more than the
      // precision of float positions, which the cap's fill takes as straight (slivers between
      // nearly collinear points may lean a hair). It scales with the source, not with a small
      // piece cut off it.
      const float size = glm::length(source.bounds.Size());
      for (uint32_t i = cap.indexStart; i < cap.indexStart + cap.indexCount; i += 3) {
        const Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]],
                   c = m.positions[m.indices[i + 2]];
        const float longest = std::max({glm::length(b - a), glm::length(c - b), glm::length(a - c)});
        if (glm::dot(glm::cross(b - a, c - a), out) < -1e-6f * size * longest) {
          problem = piece + "a cap triangle is turned over (" +
                    std::to_string(-glm::dot(glm::cross(b - a, c - a), out) / (1e-6 * size * longest)) +
                    " times 1e-6 of the size)";
          break;
        }
      }
    }
  }
  const double want = source.Volume();
  if (std::abs(volume - want) > 1e-4 * std::abs(want) && problem.empty())
    problem = "volumes add up to " + std::to_string(volume) + ", not " + std::to_string(want);
  if (stats.capClean != closed)
    problem = std::string("statistics say the cap is ") + (stats.capClean ? "clean" : "not clean") +
              " but the pieces are " + (closed ? "closed" : "open") +
              (problem.empty() ? "" : "; " + problem);
  return problem;
}

size_t CutCount() {
  const char* env = std::getenv("CARVEX_SLICE_CUTS");
  long n = env ? std::strtol(env, nullptr, 10) : 0;
  return n > 0 ? size_t(n) : 2400;
}

TEST(SliceProperty, RandomCutsGiveClosedOutwardPieces) {
  const auto& subjects = Subjects();
  const size_t total = CutCount();
  MeshSlicer slicer;
  SliceResult cut;
  size_t made = 0, missed = 0, bad = 0, reported = 0;
  std::vector<size_t> badByKind(kPlaneKinds, 0);
  for (size_t s = 0; s < subjects.size(); ++s) {
    const Subject& subject = subjects[s];
    ASSERT_GT(subject.mesh.Volume(), 0.0) << subject.name;
    ASSERT_EQ(testing::ClosureProblem(subject.mesh), "") << subject.name;
    Dice dice{std::mt19937_64(0x5EED0000u + s)};
    // The big sphere costs the most per cut; it gets its share all the same.
    const size_t cuts = total / subjects.size() + (s < total % subjects.size());
    // Planes that miss (beside the mesh, along an outside face, or grazing it closer than the
    // on-plane distance) are tried too, but only cuts count toward the total.
    size_t madeHere = 0;
    for (size_t i = 0; madeHere < cuts && i < 4 * cuts; ++i) {
      const int kind = int(i % kPlaneKinds);
      const Mat4 pose = RandomPose(dice, i % 3 != 0);
      const SlicePlane plane = RandomPlane(dice, subject.mesh, pose, kind);
      if (!slicer.Slice(subject.mesh, pose, plane, cut.upper, cut.lower)) {
        ++missed;
        continue;
      }
      ++madeHere;
      ++made;
      std::string problem = CutProblem(subject.mesh, pose, plane, cut, slicer.LastStats());
      if (problem.empty()) continue;
      ++bad;
      ++badByKind[kind];
      if (reported++ < 8)
        ADD_FAILURE() << subject.name << ", cut " << i << " (" << kKindNames[kind] << "), point ("
                      << plane.point.x << ", " << plane.point.y << ", " << plane.point.z
                      << ") normal (" << plane.normal.x << ", " << plane.normal.y << ", "
                      << plane.normal.z << "): " << problem;
    }
  }
  std::string byKind;
  for (int k = 0; k < kPlaneKinds; ++k)
    byKind += std::string(" ") + kKindNames[k] + " " + std::to_string(badByKind[k]) + ";";
  EXPECT_EQ(bad, 0u) << "bad cuts by plane kind:" << byKind;
  EXPECT_EQ(made, total);
  std::printf("[ slicer   ] %zu cuts, %zu misses, %zu bad\n", made, missed, bad);
}

}  // namespace
}  // namespace carvex
