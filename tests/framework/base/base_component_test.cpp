/*
 * Drives the base component through a World and reads the effect back from the world's clock: game
 * speed scales delta time, pausing zeroes it, and resuming restores the earlier speed. Shutdown
 * requests go to a handler installed through a static setter, which outlives any one World, so the
 * second test clears it again.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/world.h"
#include "framework/base/base_component.h"
#include "framework/registry/component_registry.h"
#include "support/log_capture.h"

namespace carvex {
namespace {

TEST(BaseComponent, PauseResumeAndResetDriveTheWorldsGameSpeed) {
  World world;
  auto& base = world.CreateObject("Base").AddComponent<BaseComponent>();
  EXPECT_EQ(ComponentRegistry::Of(world).Get<BaseComponent>(), &base);
  EXPECT_FALSE(base.EditorResourceMode());

  base.SetGameSpeed(2.0f);
  base.PauseGame();
  EXPECT_TRUE(base.IsGamePaused());
  world.Step(0.1);
  EXPECT_EQ(world.GetTime().DeltaTime(), 0.0f);
  EXPECT_FLOAT_EQ(world.GetTime().RealDeltaTime(), 0.1f);

  base.PauseGame();  // already paused: the speed to resume with stays 2
  base.ResumeGame();
  EXPECT_EQ(base.GameSpeed(), 2.0f);
  // The restored speed scales the step: 0.1 s at speed 2 gives a delta time of 0.2.
  world.Step(0.1);
  EXPECT_FLOAT_EQ(world.GetTime().DeltaTime(), 0.2f);

  base.ResetNormalGameSpeed();
  EXPECT_TRUE(base.IsNormalGameSpeed());

  testing::LogCapture logs;
  // The negative speed ends up as 0, the negative frame rate reads back as 60, and the two calls
  // together log two lines.
  base.SetGameSpeed(-3.0f);
  EXPECT_EQ(base.GameSpeed(), 0.0f);
  base.SetFrameRate(-1);
  EXPECT_EQ(base.FrameRate(), 60);
  EXPECT_EQ(logs.Lines().size(), 2u);
}

TEST(BaseComponent, ShutdownGoesThroughTheInstalledHandler) {
  World world;
  auto& base = world.CreateObject("Base").AddComponent<BaseComponent>();
  {
    testing::LogCapture logs;
    base.Shutdown(ShutdownType::Quit);  // no handler: logged, nothing else
    EXPECT_TRUE(logs.Contains("no application shutdown handler"));
  }
  std::vector<ShutdownType> asked;
  BaseComponent::SetShutdownHandler([&](ShutdownType t) { asked.push_back(t); });
  base.Shutdown(ShutdownType::Quit);
  base.Shutdown(ShutdownType::Restart);
  BaseComponent::SetShutdownHandler(nullptr);
  EXPECT_EQ(asked, (std::vector<ShutdownType>{ShutdownType::Quit, ShutdownType::Restart}));
}

}  // namespace
}  // namespace carvex
