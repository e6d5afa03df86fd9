// Time per cut of closed meshes with normals and UVs: UV spheres of about 1k, 10k and 100k
// triangles and a 10k torus. "Reuse" cuts into the same two output meshes every time (the
// steady state: no allocation); "Fresh" returns new meshes, as a slice in the game does.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/mesh/mesh_builder.h"
#include "engine/mesh/mesh_slicer.h"

namespace {

using namespace carvex;

struct Subject {
  const char* name;
  Mesh mesh;
  SlicePlane plane;
};

const std::vector<Subject>& Subjects() {
  static const std::vector<Subject> subjects = [] {
    const SlicePlane sphereCut{{0.15f, 0.0f, 0.0f}, {1.0f, 0.1f, 0.05f}};
    std::vector<Subject> s;
    s.push_back({"sphere1k", MakeSphere({.segments = 32, .rings = 16}), sphereCut});
    s.push_back({"sphere10k", MakeSphere({.segments = 100, .rings = 50}), sphereCut});
    s.push_back({"sphere100k", MakeSphere({.segments = 320, .rings = 157}), sphereCut});
    // Across the axis, so the cap is an annulus with its hole.
    s.push_back({"torus10k",
                 MakeTorus({.majorSegments = 100, .minorSegments = 50}),
                 {{0.0f, 0.02f, 0.0f}, {0.05f, 1.0f, 0.0f}}});
    return s;
  }();
  return subjects;
}

void SliceReuse(benchmark::State& state) {
  const Subject& s = Subjects()[state.range(0)];
  MeshSlicer slicer;
  Mesh upper, lower;
  const Mat4 pose(1.0f);
  for (auto _ : state) {
    bool cut = slicer.Slice(s.mesh, pose, s.plane, upper, lower);
    benchmark::DoNotOptimize(cut);
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::string(s.name) + " (" + std::to_string(s.mesh.TriangleCount()) + " tris)");
  state.counters["capTris"] = slicer.LastStats().capTriangles;
}

void SliceFresh(benchmark::State& state) {
  const Subject& s = Subjects()[state.range(0)];
  MeshSlicer slicer;
  const Mat4 pose(1.0f);
  for (auto _ : state) {
    auto result = slicer.Slice(s.mesh, pose, s.plane);
    benchmark::DoNotOptimize(result);
  }
  state.SetLabel(std::string(s.name) + " (" + std::to_string(s.mesh.TriangleCount()) + " tris)");
}

BENCHMARK(SliceReuse)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(SliceFresh)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
