/*
 * Runs coroutines owned by a component and checks when each part of their bodies executes and what
 * ends them. Starting a routine runs it up to its first wait at once; after that, World::Step
 * resumes it when the wait is over. Progress shows in the host's log or a captured counter, and
 * the world's running count shows whether finished or stopped routines are gone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/world.h"

namespace carvex {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class Host : public Component {
 public:
  std::vector<std::string> log;
  uint64_t resumedFrame = 0;

  Routine WaitOne() {
    log.push_back("start");
    co_await Wait(1.0);
    resumedFrame = GetWorld().GetTime().FrameCount();
    log.push_back("after-wait");
  }
  Routine Inner() {
    log.push_back("inner-start");
    co_await NextFrame();
    log.push_back("inner-end");
  }
  Routine Outer() {
    log.push_back("outer-start");
    // Suspends this routine until the inner one has finished, then goes on from here.
    co_await Inner();
    log.push_back("outer-resumed");
    co_await EndOfFrame();
    log.push_back("outer-end");
  }
  Routine Forever() {
    // Never finishes by itself, so only something outside can end it.
    for (;;) {
      co_await NextFrame();
      log.push_back("tick");
    }
  }
};

TEST(Routines, FirstStepRunsInsideTheStartCall) {
  World world;
  auto& h = world.CreateObject("h").AddComponent<Host>();
  h.StartRoutine(h.WaitOne());
  EXPECT_EQ(h.log, (std::vector<std::string>{"start"}));
}

TEST(Routines, WaitUsesGameTime) {
  World world;
  world.GetTime().SetGameSpeed(2.0f);
  auto& h = world.CreateObject("h").AddComponent<Host>();
  h.StartRoutine(h.WaitOne());
  // At game speed 2, 1 s of game time passes after 0.5 s of real time: frame 30.
  for (int i = 0; i < 29; ++i) world.Step(kFrame);
  // After 29 frames the game time is 29 * 2 / 60 = 0.967 s, just short of the wait; frame 30
  // brings it to 1 s.
  EXPECT_EQ(h.log.size(), 1u);
  world.Step(kFrame);
  EXPECT_EQ(h.log.size(), 2u);
  EXPECT_EQ(h.resumedFrame, 30u);
  EXPECT_NEAR(world.GetTime().RealNow(), 0.5, 1e-9);
}

TEST(Routines, NestedRoutineResumesItsCaller) {
  World world;
  auto& h = world.CreateObject("h").AddComponent<Host>();
  h.StartRoutine(h.Outer());
  EXPECT_EQ(h.log, (std::vector<std::string>{"outer-start", "inner-start"}));
  // One step is enough for the rest: the inner routine passes its NextFrame, its caller resumes at
  // once, and the end of that same frame satisfies the last wait.
  world.Step(kFrame);
  EXPECT_EQ(h.log, (std::vector<std::string>{"outer-start", "inner-start", "inner-end",
                                             "outer-resumed", "outer-end"}));
  EXPECT_EQ(world.Routines().RunningCount(), 0u);
}

TEST(Routines, EndWithTheirOwner) {
  struct Case {
    const char* name;
    std::function<void(World&, SceneObject&, Host&)> end;
  };
  const Case cases[] = {
      {"destroy", [](World& w, SceneObject& o, Host&) { w.Destroy(o); }},
      {"deactivate", [](World&, SceneObject& o, Host&) { o.SetActive(false); }},
      {"stop all", [](World&, SceneObject&, Host& h) { h.StopAllRoutines(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    auto& o = world.CreateObject("h");
    auto& h = o.AddComponent<Host>();
    int ticks = 0;
    // The coroutine reaches its captures through the lambda object, so the lambda needs a name and
    // must outlive the routine; a temporary would leave them dangling.
    auto counter = [&]() -> Routine {
      for (;;) {
        co_await NextFrame();
        ++ticks;
      }
    };
    h.StartRoutine(counter());
    world.Step(kFrame);
    world.Step(kFrame);
    EXPECT_EQ(ticks, 2);
    // Each way of ending must take effect before the next resume, so the count stays at 2 over two
    // more frames.
    c.end(world, o, h);
    world.Step(kFrame);
    world.Step(kFrame);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(world.Routines().RunningCount(), 0u);
  }
}

TEST(Routines, StartOnInactiveObjectIsRefused) {
  World world;
  auto& o = world.CreateObject("h");
  auto& h = o.AddComponent<Host>();
  o.SetActive(false);
  // An id of 0 means that nothing was started. Forever logs only after a frame has passed, hence
  // the step before the log is checked.
  EXPECT_EQ(h.StartRoutine(h.Forever()), 0u);
  world.Step(kFrame);
  EXPECT_TRUE(h.log.empty());
}

}  // namespace
}  // namespace carvex
