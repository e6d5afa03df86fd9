// The autoplay bot on the real content: its picture of a flight against the real knife, and
// the levels it wins.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "autoplay/autoplay_run.h"
#include "autoplay/flight_planner.h"
#include "autoplay/knife_flight.h"
#include "content_run.h"
#include "engine/scene/world.h"
#include "game/gameplay/game_mgr.h"
#include "game/gameplay/player_control.h"

namespace e2e {
namespace {

TEST(Autoplay, TheBotsFlightFollowsTheKnife) {
  ContentRun run({.tableTemplate = {}, .level = 1});
  ASSERT_TRUE(run.Ready());
  carvex::World& world = run.GetApp().GetWorld();
  // Three flights: from the start platform, then twice from where it stuck, the last with a tap
  // in mid-air; each predicted from the state before its tap. The frames a tap takes to reach
  // the knife are measured on the first launch, as the bot does.
  int latency = -1;
  for (int flight = 0; flight < 3; ++flight) {
    SCOPED_TRACE("flight " + std::to_string(flight));
    autoplay::FlightWorld level;
    level.Read(world, 0.02f);
    const autoplay::KnifeFlight model(level, autoplay::KnifeShape::Read(run.Knife(), 0.02f, -9.81f));
    autoplay::FlightState s = autoplay::FlightState::Read(run.Knife());
    model.Settle(s);
    ASSERT_EQ(s.end, autoplay::FlightEnd::Stuck);
    run.Tap();
    const int midAir = flight == 2 ? 30 : -1;
    bool launched = false;
    int frames = 0;
    for (; frames < 200; ++frames) {
      if (frames == midAir) run.Tap();
      model.Step(s);  // one physics step per 0.02 s frame
      run.Step();
      if (!launched && !run.KnifeFrozen()) {
        launched = true;
        if (latency < 0) latency = frames;
        ASSERT_EQ(frames, latency);
        model.Tap(s);
      }
      if (midAir > 0 && frames == midAir + latency) model.Tap(s);
      const carvex::Vec3 real = run.KnifePosition();
      ASSERT_NEAR(s.position.y, real.y, 2e-3f) << "frame " << frames;
      ASSERT_NEAR(s.position.z, real.z, 2e-3f) << "frame " << frames;
      ASSERT_NEAR(autoplay::PitchOf(s.rotation), run.Knife().Pitch(), 0.5f) << "frame " << frames;
      if (launched && frames > latency + 2 && run.KnifeFrozen()) break;
    }
    ASSERT_TRUE(launched);
    EXPECT_TRUE(run.KnifeFrozen());
    EXPECT_EQ(s.end, autoplay::FlightEnd::Stuck) << "the model flies on where the knife stuck, frame " << frames;
    run.Step(5);
  }
}

/// The hand-made levels ("LevelMapInfo" rows).
constexpr int kLevelCount = 30;

class BotWinsTheLevel : public ::testing::TestWithParam<int> {};

TEST_P(BotWinsTheLevel, AtFullSkill) {
  autoplay::AutoplayOptions options;
  options.startLevel = GetParam();
  options.levels = 1;
  const autoplay::AutoplayReport report = autoplay::RunAutoplay(options);
  ASSERT_TRUE(report.booted);
  ASSERT_FALSE(report.stalled);
  ASSERT_EQ(report.results.size(), 1u);
  const autoplay::LevelResult& r = report.results[0];
  EXPECT_EQ(r.level, GetParam());
  EXPECT_TRUE(r.won) << autoplay::SummaryLine(r);
  EXPECT_GT(r.cuts, 0) << autoplay::SummaryLine(r);
  // Every finish pays off: the knife comes near the finish table with cuts on the counter (the
  // finish gate's balloons see to that), so the win stacks score blocks.
  EXPECT_GT(r.finishBlocks, 0) << autoplay::SummaryLine(r);
  // The run's own clock against the wall's, for the notes on how fast the bot plays.
  std::printf("%s; %.2f s game time in %.2f s wall time\n", autoplay::SummaryLine(r).c_str(), report.gameSeconds,
              report.realSeconds);
}

INSTANTIATE_TEST_SUITE_P(Levels, BotWinsTheLevel, ::testing::Range(1, kLevelCount + 1));

// Below full skill the bot waits a person's moment after each landing and spreads its taps,
// drawn from the seed: level 1 (the first teaching level) is still won, later than at full skill,
// and two seeds play it differently.
TEST(Autoplay, ABeginnerStillWinsLevelOneButTakesLonger) {
  autoplay::AutoplayOptions options;
  options.seed = 3;
  const autoplay::AutoplayReport expert = autoplay::RunAutoplay(options);
  ASSERT_EQ(expert.results.size(), 1u);
  ASSERT_TRUE(expert.results[0].won);
  options.skill = 0.3;
  std::vector<autoplay::LevelResult> beginner;
  for (uint64_t seed : {3u, 4u}) {
    options.seed = seed;
    const autoplay::AutoplayReport report = autoplay::RunAutoplay(options);
    ASSERT_EQ(report.results.size(), 1u);
    beginner.push_back(report.results[0]);
    EXPECT_TRUE(beginner.back().won) << autoplay::SummaryLine(beginner.back());
    EXPECT_GT(beginner.back().seconds, expert.results[0].seconds + 1.0) << autoplay::SummaryLine(beginner.back());
  }
  EXPECT_NE(beginner[0].frames, beginner[1].frames);
}

TEST(Autoplay, OneRunPlaysLevelAfterLevel) {
  autoplay::AutoplayOptions options;
  options.levels = 3;
  std::vector<std::string> trace;
  options.traceWriter = [&trace](const std::string& line) { trace.push_back(line); };
  const autoplay::AutoplayReport report = autoplay::RunAutoplay(options);
  ASSERT_EQ(report.results.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(report.results[i].level, i + 1);
    EXPECT_TRUE(report.results[i].won);
  }
  int lines = 0;
  for (const std::string& line : trace) lines += line.find("\"kind\":\"level_result\"") != std::string::npos;
  EXPECT_EQ(lines, 3);
  EXPECT_NEAR(report.gameSeconds, report.frames / 60.0, 1e-6);
}

}  // namespace
}  // namespace e2e
