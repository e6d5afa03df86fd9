// The step clock over long runs: what a frame brings in and physics has not stepped yet must
// stay exact however long the world runs, so code that plans physics steps ahead (the autoplay
// bot) sees the steps the world will really take.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "engine/core/time.h"

namespace carvex {
namespace {

// 100 minutes of 1/60 s frames with 0.02 s steps. Every sixth frame the time brought in equals
// a whole step, so the step clock's 1e-9 s tolerance decides it; Now() minus the steps taken
// drifts past that tolerance within half an hour (a soak of 130 levels slowed the bot tenfold).
TEST(Time, PendingStepTimePredictsEveryFrameAfterHoursOfGameTime) {
  Time time;
  const double delta = 1.0 / 60.0, fixed = time.Settings().fixedStep;
  int mispredicted = 0;
  double worstDrift = 0.0;
  for (int frame = 1; frame <= 360000; ++frame) {
    time.BeginFrame(delta);
    const bool predicted = time.PendingStepTime() + 1e-9 >= fixed;
    const double fromNow = time.Now() - static_cast<double>(time.PhysicsStepCount()) * fixed;
    worstDrift = std::fmax(worstDrift, std::fabs(fromNow - time.PendingStepTime()));
    const int steps = time.TakePhysicsSteps();
    for (int i = 0; i < steps; ++i) {
      time.BeginPhysicsStep();
      time.EndPhysicsStep();
    }
    if (predicted != (steps > 0)) ++mispredicted;
    ASSERT_GE(time.PendingStepTime(), 0.0);
    ASSERT_LT(time.PendingStepTime(), fixed);
  }
  EXPECT_EQ(mispredicted, 0);
  EXPECT_EQ(time.PhysicsStepCount(), 300000u);
  // The estimate the bot once used is off by more than the tolerance by now.
  EXPECT_GT(worstDrift, 1e-9);
}

}  // namespace
}  // namespace carvex
