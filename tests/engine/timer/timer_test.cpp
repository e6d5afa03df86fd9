/*
 * Runs looping, one-shot, owned, real-time and badly configured timers in a real World, stepping
 * it by hand and checking the frames or the order in which their actions fire. The fixture owns
 * the world and the timer system, and Record() turns a firing into a frame number in the shared
 * list. Nothing fires between steps, so a test starts its timers, steps, and then reads what was
 * recorded. Frames are normally 1/60 s; the catch-up and ordering tests use 1/3 s steps so that
 * several due times fall into one update.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/world.h"
#include "engine/timer/timer_system.h"
#include "support/allocation_counter.h"
#include "support/log_capture.h"

namespace carvex {
namespace {

// Sixty steps make one second, so an expected frame number is also a time: frame 390 is 6.5 s of
// real time.
constexpr double kFrame = 1.0 / 60.0;

class TimerWorld : public ::testing::Test {
 protected:
  World world;
  // Must stay below world: members initialise in declaration order, and this one is built from it.
  TimerSystem& timers = world.AddSystem<TimerSystem>(world);
  std::vector<uint64_t> fired;  ///< frame numbers of firings

  void StepFrames(int frames) {
    for (int i = 0; i < frames; ++i) world.Step(kFrame);
  }
  // The action captures the fixture, not a copy of the list, so the frame number is read at the
  // firing and not when the timer is started.
  std::function<void()> Record() {
    return [this] { fired.push_back(world.GetTime().FrameCount()); };
  }
};

// The stamina meter's growth tick: looping, 1 s of game time, no owner.
TEST_F(TimerWorld, LoopingTimerFiresEverySecondOfGameTimeAndNotWhilePaused) {
  Timer tick = timers.Start({.duration = 1.0f, .loop = true, .onComplete = Record()});
  StepFrames(180);
  EXPECT_EQ(fired, (std::vector<uint64_t>{60, 120, 180}));
  // 210 frames in all, which leaves the timer half way through its fourth period when it is
  // paused.
  StepFrames(30);  // 3.5 s
  tick.Pause();
  EXPECT_TRUE(tick.IsPaused());
  StepFrames(120);
  EXPECT_EQ(fired.size(), 3u);
  EXPECT_NEAR(tick.Elapsed(), 0.5f, 1e-4);
  tick.Resume();
  StepFrames(30);
  EXPECT_EQ(fired.back(), 360u);  // the half second left, after the 2 s pause
  EXPECT_FALSE(tick.IsDone());
  // Game speed scales it: at speed 2 the next second of game time passes in 30 frames.
  world.GetTime().SetGameSpeed(2.0f);
  StepFrames(30);
  EXPECT_EQ(fired.back(), 390u);
  tick.Cancel();
  StepFrames(120);
  // The five are 60, 120, 180, 360 and 390; the 120 frames after Cancel add none.
  EXPECT_EQ(fired.size(), 5u);
  EXPECT_TRUE(tick.IsDone());
  EXPECT_EQ(timers.ActiveCount(), 0u);
}

TEST_F(TimerWorld, OneShotFiresOnceWithAWaitStartedBesideIt) {
  class Form : public Component {
   public:
    uint64_t timerFired = 0, waitEnded = 0;
    int fires = 0;
    Timer timer;
    void OnFrame(float) override {
      // Both waits start inside frame 5 and count from the next one, so 2 s, or 120 frames, end at
      // 125. If either counted the current frame it would end at 124.
      if (GetWorld().GetTime().FrameCount() != 5) return;
      timer = TimerSystem::Of(GetWorld()).After(2.0f, [this] {
        ++fires;
        timerFired = GetWorld().GetTime().FrameCount();
      });
      StartRoutine(WaitTwo());
    }
    Routine WaitTwo() {
      co_await Wait(2.0);
      waitEnded = GetWorld().GetTime().FrameCount();
    }
  };
  auto& form = world.CreateObject("form").AddComponent<Form>();
  StepFrames(200);
  EXPECT_EQ(form.timerFired, 125u);
  EXPECT_EQ(form.waitEnded, 125u);
  EXPECT_EQ(form.fires, 1);
  EXPECT_TRUE(form.timer.IsDone());
}

TEST_F(TimerWorld, CancelInsideItsOwnActionStopsEvenACatchUp) {
  // 1/3 s frames hold three periods of 0.1 s; the first firing cancels the rest.
  Timer self;
  int fires = 0;
  // Capturing self by reference works because the action first runs in a later Step, after the
  // assignment has stored the handle.
  self = timers.Every(0.1f, [&] {
    ++fires;
    self.Cancel();
  });
  Timer other = timers.Every(0.1f, [&] { fired.push_back(world.GetTime().FrameCount()); });
  world.Step(1.0 / 3.0);
  EXPECT_EQ(fires, 1);
  EXPECT_TRUE(self.IsDone());
  EXPECT_EQ(fired.size(), 3u);  // the other catches up: one firing per whole period
  // Two steps make 0.667 s, which holds six whole periods. The 0.033 s left over from the first
  // step has to be carried into the second.
  world.Step(1.0 / 3.0);
  EXPECT_EQ(fires, 1);
  EXPECT_EQ(fired.size(), 6u);
  other.Cancel();
  self.Cancel();  // a second cancel of a done timer does nothing
}

TEST_F(TimerWorld, FiringsRunByDueTimeThenStartOrder) {
  std::vector<std::string> order;
  // The name is copied into each action because the parameter is gone by the time the action runs;
  // the list is shared by reference.
  auto note = [&](std::string name) { return [&order, name] { order.push_back(name); }; };
  timers.After(0.30f, note("a 0.30"));
  timers.After(0.25f, note("b 0.25"));
  timers.After(0.25f, note("c 0.25"));
  timers.Start({.duration = 0.15f, .loop = true, .onComplete = note("d every 0.15")});
  timers.Start({.duration = 0.25f, .realTime = true, .onComplete = [&] {
    order.push_back("e real 0.25");
    // Started from an action: counts from the next update, even with nothing to wait.
    timers.After(0.0f, note("f started in e"));
  }});
  // One 0.333 s step covers all these due times. The loop comes due at 0.15 and again at 0.30,
  // where it ties with "a" and follows it because "a" was started first.
  world.Step(1.0 / 3.0);
  EXPECT_EQ(order, (std::vector<std::string>{"d every 0.15", "b 0.25", "c 0.25", "e real 0.25",
                                             "a 0.30", "d every 0.15"}));
  order.clear();
  world.Step(kFrame);
  EXPECT_EQ(order, (std::vector<std::string>{"f started in e"}));
}

TEST_F(TimerWorld, OwnerDestructionEndsTheTimerSilently) {
  SceneObject& owner = world.CreateObject("owner");
  // The part is a child of the owner, so destroying the owner must also end a timer that is bound
  // only to the child's component.
  auto& part = world.CreateObject("part", &owner).AddComponent<Component>();
  Timer byObject = timers.After(1.0f, Record(), &owner);
  Timer byComponent = timers.Every(0.5f, Record(), &part);
  Timer free = timers.After(1.0f, Record());
  StepFrames(40);
  EXPECT_EQ(fired, (std::vector<uint64_t>{30}));
  // At frame 40 the component's timer has fired once, at 30. Its next firing and the first of
  // byObject would both fall on frame 60, together with the free timer's.
  world.Destroy(owner);
  StepFrames(60);
  EXPECT_EQ(fired, (std::vector<uint64_t>{30, 60}));  // only the timer without an owner
  EXPECT_TRUE(byObject.IsDone());
  EXPECT_TRUE(byComponent.IsDone());
  EXPECT_TRUE(free.IsDone());
  EXPECT_EQ(timers.ActiveCount(), 0u);
}

TEST_F(TimerWorld, RealTimeTimersIgnoreTheGameSpeed) {
  timers.Start({.duration = 1.0f, .realTime = true, .onComplete = [&] { fired.push_back(1); }});
  timers.Start({.duration = 1.0f, .onComplete = [&] { fired.push_back(2); }});
  world.GetTime().SetGameSpeed(0.0f);
  StepFrames(60);
  EXPECT_EQ(fired, (std::vector<uint64_t>{1}));
  // At half speed one second of game time takes 120 frames. The stopped frames before added
  // nothing, so frame 119 is still too early.
  world.GetTime().SetGameSpeed(0.5f);
  StepFrames(119);
  EXPECT_EQ(fired.size(), 1u);
  StepFrames(1);
  EXPECT_EQ(fired, (std::vector<uint64_t>{1, 2}));
}

TEST_F(TimerWorld, UpdateActionSeesElapsedAndProgress) {
  std::vector<float> progress;
  float lastElapsed = 0.0f;
  timers.Start({.duration = 2.0f,
                .onComplete = Record(),
                .onUpdate = [&](float elapsed, float p) {
                  lastElapsed = elapsed;
                  progress.push_back(p);
                }});
  StepFrames(60);
  EXPECT_NEAR(lastElapsed, 1.0f, 1e-4);
  EXPECT_NEAR(progress.back(), 0.5f, 1e-4);
  StepFrames(70);
  ASSERT_EQ(progress.size(), 120u);  // one call per update, none after it fired
  // Compared exactly: the last update must report the full 1, not a sum of frame times that comes
  // near it.
  EXPECT_EQ(progress.back(), 1.0f);
  EXPECT_EQ(fired, (std::vector<uint64_t>{120}));
}

TEST_F(TimerWorld, BadDurationsLogAndFallBack) {
  testing::LogCapture log;
  Timer negative = timers.After(-1.0f, Record());
  Timer everyFrame = timers.Every(0.0f, Record());
  StepFrames(3);
  EXPECT_TRUE(negative.IsDone());
  // Frame 1 appears twice: the negative duration fires at the first update, and so does the zero
  // period, which then goes on once per update.
  EXPECT_EQ(fired, (std::vector<uint64_t>{1, 1, 2, 3}));
  EXPECT_TRUE(log.Contains("duration -1"));
  EXPECT_TRUE(log.Contains("period 0 fires once per update"));
  everyFrame.Cancel();
  // A handle that was never given a timer counts as done, and calls on it do nothing.
  EXPECT_TRUE(Timer().IsDone());
  Timer().Pause();
}

TEST_F(TimerWorld, SteadyFramesAllocateNothing) {
  int ticks = 0;
  SceneObject& owner = world.CreateObject("owner");
  for (int i = 0; i < 20; ++i)
    timers.Start({.duration = 0.1f * (i + 1), .loop = true, .realTime = i % 2 == 0,
                  .owner = &owner, .onComplete = [&ticks] { ++ticks; },
                  .onUpdate = [](float, float) {}});
  Timer paused = timers.Every(1.0f, [] {});
  paused.Pause();
  // A warm-up, so that storage which grows during the first updates is not counted below.
  StepFrames(30);
  testing::AllocationScope allocations;
  StepFrames(600);
  EXPECT_EQ(allocations.Count(), 0u);
  // Shows that the timers really ran: the 0.1 s one alone fires about 105 times in 630 frames.
  EXPECT_GT(ticks, 100);
}

}  // namespace
}  // namespace carvex
