// The finish table on the real content: the approach test, the stack of score blocks it builds
// while the HUD counts its bars off, the camera's finish view, the coins of later slices; the
// random order helpers. And level 1 played through the HUD from the first tap to the win, told
// by its trace.

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "content_run.h"
#include "engine/core/random.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "framework/resource/resource_manager.h"
#include "framework/ui/form_manager.h"
#include "game/frame/asset_util.h"
#include "game/frame/game_entry.h"
#include "game/gameplay/camera_follower.h"
#include "game/gameplay/finish_table.h"
#include "game/gameplay/finish_table_score_each.h"
#include "game/gameplay/game_mgr.h"
#include "game/gameplay/player_control.h"
#include "game/progress/player_service.h"
#include "game/ui/game_form.h"
#include "game/ui/ui_extension.h"
#include "support/log_capture.h"

namespace e2e {
namespace {

using carvex::SceneObject;
using carvex::Vec3;

FinishTable& Table() {
  FinishTable* table = Kestrel::GameEntry::Resource()->GetWorld().FindComponent<FinishTable>();
  EXPECT_NE(table, nullptr);
  return *table;
}

GameForm& Hud() {
  return *dynamic_cast<GameForm*>(Kestrel::UI::UIExtension::GetUIForm(Kestrel::GameEntry::UI(), "Game/GameForm"));
}

/// Puts the (frozen) knife `before` metres in front of the finish table, high above its stretch
/// and the balloons of its gate, so that it cuts nothing on the way.
void KnifeBefore(ContentRun& run, float before) {
  carvex::Transform& knife = run.Knife().GetTransform();
  const Vec3 at = knife.Position();
  knife.SetPosition(Vec3(at.x, 20.0f, Table().GetTransform().Position().z - before));
}

/// A seed for the process-wide generator whose first Range(0, 2) is `index`.
uint64_t SeedPicking(int index) {
  for (uint64_t seed = 1;; ++seed) {
    carvex::Random r(seed);
    if (r.Range(0, 2) == index) return seed;
  }
}

TEST(FinishTable, TheApproachFiresWithinTenMetresOnceAndStacksOneBlockPerCut) {
  ContentRun run({.tableTemplate = {}, .level = 1}, 0.01);
  ASSERT_TRUE(run.Ready());
  carvex::testing::LogCapture log;
  GameForm& hud = Hud();
  hud.CutAddNum = 7;
  FinishTable& table = Table();

  KnifeBefore(run, 10.0f);  // exactly 10: not yet
  run.Step(3);
  EXPECT_FALSE(table.IsCreatCubes);
  EXPECT_FALSE(PlayerService::Instance().IsFinishKnifeTargetAddNum());

  carvex::Random::Global().Seed(SeedPicking(1));
  KnifeBefore(run, 9.5f);
  run.Step();
  EXPECT_TRUE(table.IsCreatCubes);
  EXPECT_TRUE(PlayerService::Instance().IsFinishKnifeTargetAddNum());
  EXPECT_EQ(log.Count("生成"), 1);
  EXPECT_TRUE(GameMgr::Instance()->_CameraFollower->isMove);
  EXPECT_FALSE(hud.BtnRestart->GetObject().ActiveSelf());
  ASSERT_EQ(table.PrefabParent->ChildCount(), 1u);  // the first block at once
  const SceneObject& first = *table.PrefabParent->Child(0);
  std::vector<float> growth{first.GetTransform().LocalScale().x};
  for (int i = 0; i < 12; ++i) {
    run.Step();
    growth.push_back(first.GetTransform().LocalScale().x);
  }
  // Each block starts at nothing in the frame it is made and reaches its full size 0.1 s later,
  // along the tween library's default curve (out-quad).
  for (size_t k = 0; k < growth.size(); ++k) {
    const float t = std::min(1.0f, 0.01f * static_cast<float>(k) / 0.1f);
    EXPECT_NEAR(growth[k], 1.0f - (1.0f - t) * (1.0f - t), 1e-4f) << k << " frames in";
  }

  run.Step(18);
  // Seven blocks of template 1, 0.5 apart, one every 0.03 s, each grown over 0.1 s.
  const auto blocks = run.TraceOf("finish_block");
  ASSERT_EQ(blocks.size(), 7u);
  ASSERT_EQ(table.PrefabParent->ChildCount(), 7u);
  const double t0 = blocks[0]["time"];
  for (size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_EQ(blocks[i]["template"], 1);
    EXPECT_NEAR(blocks[i]["time"].get<double>() - t0, 0.03 * static_cast<double>(i), 1e-6) << i;
    const SceneObject& block = *table.PrefabParent->Child(i);
    EXPECT_EQ(block.Name().rfind("FinishBlock1", 0), 0u) << block.Name();
    EXPECT_NEAR(block.GetTransform().LocalPosition().y, 0.5f * static_cast<float>(i), 1e-6f);
    EXPECT_NEAR(block.GetTransform().EulerAngles().y, 90.0f, 1e-3f);
  }
  // The last block was made 0.12 s after the first one and stands at its full size 0.1 s later.
  const SceneObject& last = *table.PrefabParent->Child(6);
  EXPECT_EQ(last.GetTransform().LocalScale(), Vec3(1.0f));
  // The HUD counted its bars off alongside: 7 + 1 steps, ending at -1.
  EXPECT_EQ(hud.CutAddNum, -1);

  // Once per table: the knife going away and coming back starts nothing more.
  KnifeBefore(run, 30.0f);
  run.Step();
  KnifeBefore(run, 5.0f);
  run.Step(10);
  EXPECT_EQ(run.TraceOf("finish_approach").size(), 1u);
  EXPECT_EQ(table.PrefabParent->ChildCount(), 7u);
}

TEST(FinishTable, StepHeightsFollowTheTemplateAndNoCutsMakeNoBlocks) {
  struct Case {
    int cuts;
    int index;
    float step;
  };
  for (const Case& c : {Case{3, 0, 1.0f}, Case{0, 0, 1.0f}, Case{0, 1, 0.5f}}) {
    SCOPED_TRACE(std::to_string(c.cuts) + " cuts, template " + std::to_string(c.index));
    ContentRun run({.tableTemplate = {}, .level = 1});
    ASSERT_TRUE(run.Ready());
    Hud().CutAddNum = c.cuts;
    carvex::Random::Global().Seed(SeedPicking(c.index));
    KnifeBefore(run, 1.0f);
    run.Step(20);
    FinishTable& table = Table();
    ASSERT_EQ(table.PrefabParent->ChildCount(), static_cast<size_t>(c.cuts));
    for (int i = 0; i < c.cuts; ++i)
      EXPECT_NEAR(table.PrefabParent->Child(static_cast<size_t>(i))->GetTransform().LocalPosition().y,
                  c.step * static_cast<float>(i), 1e-6f);
    // The camera, the coin counter and the count-off start all the same.
    EXPECT_TRUE(GameMgr::Instance()->_CameraFollower->isMove);
    EXPECT_EQ(Hud().CutAddNum, -1);
  }
}

TEST(FinishTable, RandomSortListKeepsTheElementsInAnyOrder) {
  EXPECT_TRUE(FinishTable::RandomSortList(std::vector<int>{}).empty());
  EXPECT_EQ(FinishTable::RandomSortList(std::vector<int>{7}), std::vector<int>{7});
  const std::vector<int> input{1, 2, 3};
  std::set<std::vector<int>> seen;
  carvex::Random random(42);
  for (int i = 0; i < 300; ++i) {
    std::vector<int> out = FinishTable::RandomSortList(input, random);
    std::vector<int> sorted = out;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted, input);
    seen.insert(out);
  }
  EXPECT_EQ(seen.size(), 6u);  // every order comes up
  EXPECT_EQ(input, (std::vector<int>{1, 2, 3}));
}

TEST(FinishTable, RestackingPutsTheScoreBlocksOnEachOtherInTheirNewOrder) {
  ContentRun run({.tableTemplate = {}, .level = 1});
  ASSERT_TRUE(run.Ready());
  FinishTable& table = Table();
  ASSERT_EQ(table.ScoreTransfList.size(), 3u);
  // First children 2, 1 and 3 tall; find a seed that shuffles them into that order.
  const float heights[] = {1.0f, 2.0f, 3.0f};
  for (size_t i = 0; i < 3; ++i) {
    carvex::Transform& body = table.ScoreTransfList[i]->Child(0)->GetTransform();
    const Vec3 s = body.LocalScale();
    body.SetLocalScale(Vec3(s.x, heights[i], s.z));
  }
  const std::vector<SceneObject*> original{table.ScoreTransfList[0].Get(), table.ScoreTransfList[1].Get(),
                                           table.ScoreTransfList[2].Get()};
  const std::vector<SceneObject*> wanted{original[1], original[0], original[2]};  // 2, 1, 3
  uint64_t seed = 1;
  for (;; ++seed) {
    carvex::Random r(seed);
    if (FinishTable::RandomSortList(original, r) == wanted) break;
  }
  const Vec3 xz = original[0]->GetTransform().LocalPosition();
  carvex::Random::Global().Seed(seed);
  carvex::testing::LogCapture log;
  table.SetRandomTransfList();
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(table.ScoreTransfList[i].Get(), wanted[i]);
  const float expected[] = {1.0f, 2.5f, 4.5f};
  for (size_t i = 0; i < 3; ++i) {
    const Vec3 at = wanted[i]->GetTransform().LocalPosition();
    EXPECT_FLOAT_EQ(at.y, expected[i]) << i;
    EXPECT_FLOAT_EQ(at.x, xz.x);
    EXPECT_FLOAT_EQ(at.z, xz.z);
  }
  wanted[0]->GetComponent<FinishTableScoreEach>()->TriggerScoreGet();
  EXPECT_TRUE(log.Contains("恭喜你获得分数：3"));
}

// A level through the real HUD, played by the autoplay bot: the trace shows the bars filling and
// draining, and at the finish the blocks, the coins and the camera turning. Level 8, since the
// blocks count the cuts still on the counter when the approach fires: on level 1 the last cut
// before it (the bread, 3 s earlier) has long drained, so its finish never stacks a block.
TEST(FinishTable, ALevelPlayedThroughTheHudStacksBlocksFliesCoinsAndTurnsTheCamera) {
  ContentRun run({.tableTemplate = {}, .level = 8});
  ASSERT_TRUE(run.Ready());
  const PlayOutcome outcome = run.PlayWithBot();
  ASSERT_EQ(outcome.state, GameState::Win);

  std::vector<std::string> causes;
  for (const auto& line : run.TraceOf("hud_counter")) causes.push_back(line["cause"]);
  EXPECT_GT(std::count(causes.begin(), causes.end(), "slice"), 0);
  EXPECT_GT(std::count(causes.begin(), causes.end(), "drain"), 0);
  EXPECT_GT(std::count(causes.begin(), causes.end(), "cut_off"), 0);
  const auto approach = run.TraceOf("finish_approach");
  ASSERT_EQ(approach.size(), 1u);
  const int cuts = approach[0]["cuts"];
  EXPECT_GT(cuts, 0);
  EXPECT_EQ(run.TraceOf("finish_block").size(), static_cast<size_t>(cuts));
  const auto camera = run.TraceOf("camera_mode");
  ASSERT_FALSE(camera.empty());
  EXPECT_EQ(camera.back()["mode"], "finish");
  EXPECT_GE(camera.back()["frame"].get<int>(), approach[0]["frame"].get<int>());
  // The finish look came with the approach: the restart button went and the coin counter opened.
  EXPECT_FALSE(Hud().BtnRestart->GetObject().ActiveSelf());
  const std::string coinForm = Kestrel::Utils::AssetUtil::GetUIFormAsset("Game/CoinForm");
  bool counterOpened = false;
  for (const auto& line : run.TraceOf("form"))
    counterOpened = counterOpened || (line["form"] == coinForm && line["event"] == "open" &&
                                      line["frame"].get<int>() >= approach[0]["frame"].get<int>());
  EXPECT_TRUE(counterOpened);
  EXPECT_TRUE(Kestrel::GameEntry::UI()->HasUIForm(coinForm));
  int coins = 0, texts = 0;
  for (const auto& fly : run.TraceOf("hud_fly")) (fly["item"] == "coin" ? coins : texts)++;
  EXPECT_GT(texts, 0);
  EXPECT_GT(coins, 0);
  EXPECT_EQ(coins, PlayerService::Instance().FinshTableGetCoinNum());
  std::cout << "level 8: " << outcome.slices << " slices, " << cuts << " blocks, " << coins << " coins, "
            << run.TraceOf("tap").size() << " taps\n";
}

}  // namespace
}  // namespace e2e
