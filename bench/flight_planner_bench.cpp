// One planning step of the autoplay bot: FlightPlanner::Best from the knife standing on the
// start platform of a level (the bot's most common plan: a tap from rest, then up to three taps
// in mid-air tried frame by frame, each trial flown to where it comes down). The level is the
// real content, booted headless and laid out as `--preview-level N` does; the planner's input
// is made the way the bot makes it. The second argument is the threads the trial flights share
// (the bot uses TrialPool::DefaultThreads(); 1 plans on the calling thread alone). Time is
// wall-clock time; CPU is the calling thread's only.
//   flight_planner_bench [--benchmark_filter=...]

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "autoplay/flight_planner.h"
#include "autoplay/flight_world.h"
#include "autoplay/knife_flight.h"
#include "autoplay/trial_pool.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"
#include "game/app/app.h"
#include "game/app/preview_mode.h"
#include "game/gameplay/game_mgr.h"
#include "game/gameplay/player_control.h"

namespace {

namespace fs = std::filesystem;

void PlanFromRest(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  carvex::Log::SetMinLevel(carvex::LogLevel::Warning);
  std::string folder = (fs::temp_directory_path() / "carvex-plan-XXXXXX").string();
  if (!mkdtemp(folder.data())) {
    state.SkipWithError("no temp folder");
    return;
  }
  {
    carvex::AppOptions options;
    options.assetRoot = CARVEX_SOURCE_DIR;
    options.dataDir = folder;
    carvex::App app(std::move(options));
    carvex::World& world = app.GetWorld();
    if (!app.Boot() || !carvex::StartPreview(app, {.tableTemplate = {}, .level = level})) {
      state.SkipWithError("the level did not open");
      return;
    }
    // Until the knife stands on the start platform, ready for its first tap.
    GameMgr* mgr = nullptr;
    for (int frame = 0; frame < 600; ++frame) {
      app.Step();
      mgr = GameMgr::Instance();
      if (frame > 30 && mgr && mgr->_PlayerControl && mgr->_GameState == GameState::Start) break;
    }
    if (!mgr || !mgr->_PlayerControl || mgr->_GameState != GameState::Start) {
      state.SkipWithError("the level did not start");
      return;
    }
    const PlayerControl& knife = *mgr->_PlayerControl.Get();
    const float fixed = world.GetTime().FixedDeltaTime();
    const carvex::PhysicsWorld* physics = world.GetSystem<carvex::PhysicsWorld>();
    autoplay::FlightWorld level;
    autoplay::PlanStart start;
    start.state = autoplay::FlightState::Read(knife);
    level.Read(world, fixed, start.state.position.z - 6.0f, start.state.position.z + 22.0f);
    const autoplay::KnifeFlight flight(level, autoplay::KnifeShape::Read(knife, fixed, physics ? physics->Gravity().y : -9.81f));
    flight.Settle(start.state);
    // 60 frames a second over a 0.02 s physics step, as the frame loop steps them.
    double pending = 0.0;
    for (int frame = 0; frame < 400; ++frame) {
      pending += 1.0 / 60.0;
      int n = 0;
      for (; pending + 1e-9 >= fixed; ++n) pending -= fixed;
      start.stepsPerFrame.push_back(n);
    }
    start.latency = 1;
    start.mayWait = level.SpotsTurn();
    autoplay::TrialPool pool(static_cast<unsigned>(state.range(1)));
    const autoplay::FlightPlanner planner(flight, &pool);
    size_t taps = 0;
    for (auto _ : state) {
      const autoplay::Plan plan = planner.Best(start);
      taps = plan.taps.size();
      benchmark::DoNotOptimize(plan.score);
    }
    state.counters["plan_taps"] = static_cast<double>(taps);
    state.counters["surfaces"] = static_cast<double>(level.surfaces.size());
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace

BENCHMARK(PlanFromRest)
    ->ArgsProduct({{1, 15, 30}, {1, static_cast<int64_t>(autoplay::TrialPool::DefaultThreads())}})
    ->ArgNames({"level", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
