// The levels played: the real launch and main scenes, the real knife and tables, headless at
// 0.02 s frames (one physics step each), the taps coming in as pointer taps through the content
// preview, the way the HUD's jump area will send them.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content_run.h"
#include "framework/ui/form_manager.h"
#include "game/frame/asset_util.h"
#include "game/frame/game_entry.h"
#include "engine/physics/physics_body.h"
#include "game/gameplay/player_control.h"

namespace e2e {
namespace {

/// Plays frames until the knife is frozen again after a launch (or `limit` frames pass);
/// returns the frames flown and the highest point reached.
struct Flight {
  int frames = 0;
  float apex = -1e9f;
};

Flight FlyUntilStuck(ContentRun& run, int limit = 200) {
  Flight flight;
  run.Step(2);  // the tap is seen, then the jump reaches the knife
  flight.frames = 2;
  while (flight.frames < limit && !run.KnifeFrozen()) {
    run.Step();
    ++flight.frames;
    flight.apex = std::max(flight.apex, run.KnifePosition().y);
  }
  return flight;
}

TEST(LevelPlay, OneTapFromTheStartSticksTheBladeInTheFirstTable) {
  ContentRun run({.tableTemplate = {}, .level = 1});
  ASSERT_TRUE(run.Ready());
  // At the reset pose the blade already stands in the start platform, the handle clear of it.
  ASSERT_EQ(run.TraceOf("knife_stick").size(), 1u);
  EXPECT_EQ(run.TraceOf("knife_stick")[0]["spot"], "SafeSpot");
  EXPECT_TRUE(run.TraceOf("jump").empty());
  const carvex::Vec3 start = run.KnifePosition();
  EXPECT_EQ(start, carvex::Vec3(0.0f, -3.77f, 0.0f));

  run.Tap();
  const Flight first = FlyUntilStuck(run);
  ASSERT_TRUE(run.KnifeFrozen()) << "still flying after " << first.frames << " frames";
  EXPECT_EQ(run.State(), GameState::Start);
  const auto jumps = run.TraceOf("jump");
  ASSERT_EQ(jumps.size(), 1u) << "no bounce on the way";
  EXPECT_EQ(jumps[0]["bounce"], false);
  const auto sticks = run.TraceOf("knife_stick");
  ASSERT_EQ(sticks.size(), 2u);
  EXPECT_EQ(sticks[1]["spot"], "SafeSpot");
  // On the first table (it begins at z 1.5, its top 1 m below the start platform's).
  const carvex::Vec3 landed = run.KnifePosition();
  EXPECT_GT(landed.z, 2.5f);
  EXPECT_LT(landed.z, 4.0f);
  EXPECT_LT(landed.y, start.y);

  // A tap from a stuck pose: about 3.1 m forward and 2.1 m up, 1.3 s in the air, and down
  // blade first onto the same table.
  run.Step(10);
  run.Tap();
  const Flight second = FlyUntilStuck(run);
  ASSERT_TRUE(run.KnifeFrozen());
  const carvex::Vec3 next = run.KnifePosition();
  EXPECT_NEAR(next.z - landed.z, 3.1f, 0.15f);
  EXPECT_NEAR(second.apex - landed.y, 2.05f, 0.1f);
  EXPECT_NEAR(second.frames * ContentRun::kFrame, 1.3, 0.1);
  EXPECT_EQ(run.TraceOf("knife_stick").back()["spot"], "SafeSpot");
  EXPECT_EQ(run.TraceOf("jump").size(), 2u);
  EXPECT_EQ(run.State(), GameState::Start);
}

/// A tap schedule that wins level 1, kept as a regression of the game's timing: frames of 0.02 s
/// from the frame the level is built (one tap a frame after each landing, two taps a dozen frames
/// apart to cross a gap). A change of a launch, the spin or a contact by a frame breaks it.
const Schedule kLevelOneTaps = {1, 74, 141, 207, 274, 341, 409, 475, 543, 610, 677, 689, 766, 833};

TEST(LevelPlay, AFixedTapScheduleStillWinsLevelOne) {
  ContentRun run({.tableTemplate = {}, .level = 1});
  ASSERT_TRUE(run.Ready());
  const PlayOutcome outcome = run.Play(kLevelOneTaps);
  EXPECT_EQ(outcome.state, GameState::Win);
  EXPECT_EQ(run.TraceOf("knife_stick").back()["spot"], "SafeSpot_Finish");
  EXPECT_GT(outcome.slices, 0);
  const auto states = run.TraceOf("game_state");
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.back()["from"], "Start");
  EXPECT_EQ(states.back()["to"], "Win");
}

TEST(LevelPlay, AfterTheWinTheWinFormOpensAndATapDoesNotLayTheLevelOutAgain) {
  ContentRun run({.tableTemplate = {}, .level = 1});
  ASSERT_TRUE(run.Ready());
  ASSERT_EQ(run.PlayWithBot().state, GameState::Win);
  run.Step(5);
  EXPECT_TRUE(Kestrel::GameEntry::UI()->HasUIForm(Kestrel::Utils::AssetUtil::GetUIFormAsset("Game/WinForm")));
  run.Tap();
  run.PressSpace();
  run.Step(2);
  EXPECT_EQ(run.State(), GameState::Win);
  EXPECT_EQ(run.TraceOf("level_built").size(), 1u);
}

TEST(LevelPlay, TheTemplatePreviewLaysOutOneTableAndSpaceJumps) {
  ContentRun run({.tableTemplate = "Tables/Table_Gaps", .level = 0});
  ASSERT_TRUE(run.Ready());
  EXPECT_EQ(run.Preview().TemplateAsset(), "Assets/Project/Prefabs/Tables/Table_Gaps.prefab");
  const auto builds = run.TraceOf("level_built");
  ASSERT_EQ(builds.size(), 1u);
  EXPECT_EQ(builds[0]["templates"],
            carvex::Json::array({"Assets/Project/Prefabs/Tables/Table_Gaps.prefab",
                                 "Assets/Project/Prefabs/Tables/FinishTable.prefab"}));
  EXPECT_EQ(builds[0]["depths"], carvex::Json::array({20.0, 40.0}));

  run.PressSpace();
  run.Step(3);
  ASSERT_EQ(run.TraceOf("jump").size(), 1u);
  EXPECT_FALSE(run.KnifeFrozen());
  EXPECT_GT(run.KnifePosition().y, -3.77f);
}

}  // namespace
}  // namespace e2e
