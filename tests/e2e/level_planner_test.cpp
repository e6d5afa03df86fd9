// Finds tap schedules that win the hand-made levels (run with --gtest_also_run_disabled_tests
// after changing a level or a table, and copy the printed schedules into level_play_test.cpp).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "content_run.h"

namespace e2e {
namespace {

TEST(LevelPlanner, DISABLED_PrintsWinningSchedules) {
  const char* only = std::getenv("CARVEX_PLAN_LEVEL");
  const int first = only ? std::atoi(only) : 1;
  const int last = only ? first : 10;
  for (int level = first; level <= last; ++level) {
    std::vector<std::string> log;
    std::optional<Schedule> schedule = PlanLevel(level, &log);
    std::printf("level %d:\n", level);
    for (const std::string& line : log) std::printf("  %s\n", line.c_str());
    if (!schedule) {
      ADD_FAILURE() << "no schedule found for level " << level;
      continue;
    }
    std::printf("  {%d, {", level);
    for (size_t i = 0; i < schedule->size(); ++i) std::printf("%s%d", i ? ", " : "", (*schedule)[i]);
    std::printf("}},\n");
    ContentRun run({.tableTemplate = {}, .level = level});
    const PlayOutcome played = run.Play(*schedule);
    std::printf("  replayed: %s after %d frames, %zu taps, %d sticks, %d slices, %d perfect, %d bounces\n",
                GameStateName(played.state), played.frames, schedule->size(), played.sticks,
                played.slices, played.perfectCombos, played.bounces);
  }
}

}  // namespace
}  // namespace e2e
