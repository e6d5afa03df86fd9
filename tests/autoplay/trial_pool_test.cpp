// The planner flies its trial flights on a few threads; every job must run exactly once per
// batch, and a plan made on the threads must be the plan made on one, to the bit (a recorded run
// replays only if the bot taps the same frames).

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "autoplay/flight_planner.h"
#include "autoplay/flight_world.h"
#include "autoplay/knife_flight.h"
#include "autoplay/trial_pool.h"

namespace {

using autoplay::FlightState;
using autoplay::Surface;
using autoplay::SurfaceKind;
using carvex::Vec3;

TEST(TrialPool, RunsEveryJobOnceInBatchAfterBatch) {
  for (unsigned threads : {1u, 2u, 4u}) {
    autoplay::TrialPool pool(threads);
    EXPECT_EQ(pool.Threads(), threads);
    std::vector<int> runs(1000);
    // Batches of every size, smaller and larger than the pool, many in a row (a lost wake-up or a
    // worker still in the last batch shows as a hang or a count off by one).
    for (size_t batch = 0; batch < 400; ++batch) {
      const size_t count = batch % 3 == 0 ? 0 : batch % 7 == 0 ? 1 : (batch * 37) % runs.size();
      std::fill(runs.begin(), runs.end(), 0);
      pool.ForEach(count, [&](size_t i) { ++runs[i]; });
      for (size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i], i < count ? 1 : 0) << threads << " " << count << " " << i;
    }
  }
}

/// Two table tops, a target between them, the finish and the death ground under it all.
autoplay::FlightWorld Course() {
  autoplay::FlightWorld world;
  uint32_t id = 1;
  auto add = [&](SurfaceKind kind, Vec3 center, Vec3 half) {
    Surface s;
    s.kind = kind;
    s.box = {center, carvex::Mat3(1.0f), half};
    s.reach = half.x + half.y + half.z;
    s.id = id++;
    world.surfaces.push_back(s);
  };
  add(SurfaceKind::SafeSpot, {0.0f, -0.1f, 0.0f}, {0.5f, 0.1f, 0.5f});
  add(SurfaceKind::Target, {0.0f, 0.8f, 1.4f}, {0.3f, 0.3f, 0.1f});
  add(SurfaceKind::SafeSpot, {0.0f, -0.1f, 2.6f}, {0.5f, 0.1f, 0.6f});
  add(SurfaceKind::SafeSpot, {0.0f, 0.3f, 5.0f}, {0.5f, 0.1f, 0.5f});
  add(SurfaceKind::Finish, {0.0f, 0.1f, 8.5f}, {1.0f, 0.1f, 1.5f});
  add(SurfaceKind::Ground, {0.0f, -3.0f, 4.0f}, {6.0f, 0.1f, 20.0f});
  world.finishZ = 7.0f;
  world.Index();
  return world;
}

TEST(TrialPool, APlanOnThreadsIsThePlanOnOne) {
  const autoplay::FlightWorld world = Course();
  const autoplay::KnifeFlight flight(world, autoplay::KnifeShape{});
  autoplay::TrialPool pool(4);
  const autoplay::FlightPlanner alone(flight), shared(flight, &pool);
  int withTaps = 0;
  // The knife in mid-air at several heights, speeds and turns, some taps already on their way.
  for (int i = 0; i < 12; ++i) {
    autoplay::PlanStart start;
    FlightState& s = start.state;
    s.frozen = false;
    s.end = autoplay::FlightEnd::Flying;
    s.position = Vec3(0.0f, 0.6f + 0.15f * static_cast<float>(i % 4), 0.2f * static_cast<float>(i));
    s.velocity = Vec3(0.0f, 3.0f - 0.7f * static_cast<float>(i), 1.5f);
    s.rotation = carvex::Euler(30.0f * static_cast<float>(i), 0.0f, 0.0f);
    s.rotateSpeed = 720.0f;
    s.knifeState = i % 2 ? 2 : 1;
    s.beforeY = s.position.y;
    start.stepsPerFrame = {1, 1, 0, 1, 1, 1};
    start.latency = 1 + i % 2;
    if (i % 3 == 0) start.pending = {2};
    start.earliest = i % 5;
    const autoplay::Plan a = alone.Best(start), b = shared.Best(start);
    ASSERT_EQ(a.taps, b.taps) << i;
    ASSERT_EQ(0, std::memcmp(&a.score, &b.score, sizeof a.score)) << i;
    ASSERT_EQ(a.end.end, b.end.end) << i;
    ASSERT_EQ(0, std::memcmp(&a.end.position, &b.end.position, sizeof a.end.position)) << i;
    ASSERT_EQ(a.path.size(), b.path.size()) << i;
    ASSERT_EQ(0, std::memcmp(a.path.data(), b.path.data(), a.path.size() * sizeof a.path[0])) << i;
    withTaps += !a.taps.empty();
  }
  // The starts gave the planner choices to make.
  EXPECT_GT(withTaps, 3);
}

}  // namespace
