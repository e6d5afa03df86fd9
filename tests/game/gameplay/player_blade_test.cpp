#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/trace.h"
#include "engine/mesh/mesh.h"
#include "engine/mesh/mesh_builder.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/physics/collider.h"
#include "game/frame/game_entry.h"
#include "game/gameplay/knife_target.h"
#include "game/progress/player_service.h"
#include "knife_world.h"
#include "support/log_capture.h"

namespace gameplay_test {
namespace {

using carvex::SceneObject;
using carvex::Vec3;

constexpr const char* kPunch = "Assets/Project/Audio/Sound/Earth Punch 3.wav";
// A target whose sound id has no row in the sound table plays this one.
constexpr const char* kDefaultSlice = "Assets/Project/Audio/Sound/Earth Punch 1.wav";

// The knife upright at the origin, free to fall: the blade's trigger is at (0, 1, 0), the
// handle's at (0, −1, 0).
void Upright(KnifeWorld& w) {
  w.PlaceKnife(Vec3(0.0f), Vec3(0.0f), PlayerControl::kMovingConstraints);
  carvex::Component& c = *w.control;
  SetFields(c, {{"BeforeVecter3", {0.0f, 0.0f, 0.0f}}});
}

Vec3 BladeAt(const KnifeWorld& w) { return w.bladeObject->GetTransform().Position(); }
Vec3 HandleAt(const KnifeWorld& w) { return w.handleObject->GetTransform().Position(); }

bool Touchable(const SceneObject& box) { return box.GetComponent<carvex::Collider>()->Enabled(); }

SceneObject& TargetOnBlade(KnifeWorld& w, bool first = false, bool last = false) {
  SceneObject& t = w.AddBox("KnifeTarget", BladeAt(w));
  if (first) t.AddComponent<KnifeTargetComboFirst>();
  if (last) t.AddComponent<KnifeTargetComboLast>();
  return t;
}

TEST(PlayerBlade, SlicingAnUnmarkedTargetCountsAnnouncesVibratesAndSounds) {
  for (bool shaking : {true, false}) {
    SCOPED_TRACE(shaking ? "vibration on" : "vibration off");
    KnifeWorld w;
    Upright(w);
    PlayerService::Instance().SetIsShaking(shaking);
    SceneObject& target = TargetOnBlade(w);
    w.Step();

    EXPECT_FALSE(Touchable(target));  // cut
    EXPECT_EQ(PlayerService::Instance().TempCutNumAdd(), 1);
    ASSERT_EQ(w.slices.size(), 1u);
    EXPECT_EQ(w.slices[0].comboNum, 1);
    const Vec3 blade = BladeAt(w);
    EXPECT_NEAR(w.slices[0].comboPos.y, blade.y, 1e-5f);
    EXPECT_NEAR(w.slices[0].comboPos.z, blade.z, 1e-5f);
    EXPECT_EQ(w.PlayedSounds(), std::vector<std::string>{kDefaultSlice});
    ASSERT_NE(Kestrel::GameEntry::Ad(), nullptr);
    EXPECT_EQ(w.HostCalls(), shaking ? std::vector<std::string>{"vibrate(100)"}
                                     : std::vector<std::string>{});
    // A slice does not stop the knife.
    EXPECT_EQ(w.body->constraints, PlayerControl::kMovingConstraints);
    EXPECT_EQ(w.mgr->_GameState, GameState::Start);
  }
}

TEST(PlayerBlade, APlaneThatMissesTheMeshCountsAndShowsNothing) {
  KnifeWorld w;
  Upright(w);
  PlayerService::Instance().SetIsShaking(true);
  // The collider reaches the blade; the mesh (0.2 wide, 0.3 to 0.5 off in x) does not reach the
  // blade's vertical plane at x 0.
  SceneObject& target = w.AddBox("KnifeTarget", BladeAt(w) + Vec3(0.4f, 0.0f, 0.0f));
  target.GetComponent<carvex::MeshRenderer>()->SetMesh(
      std::make_shared<carvex::Mesh>(carvex::MakeBox({.size = Vec3(0.2f)})));
  w.Step();
  EXPECT_TRUE(Touchable(target));  // whole
  EXPECT_EQ(PlayerService::Instance().TempCutNumAdd(), 0);
  EXPECT_TRUE(w.slices.empty());
  EXPECT_TRUE(w.PlayedSounds().empty());
  EXPECT_TRUE(w.HostCalls().empty());
}

TEST(PlayerBlade, FirstThenLastMarkerInOneFlightIsAPerfectCombo) {
  carvex::testing::LogCapture log;
  std::vector<int> tracedCombos;
  carvex::Trace::SetWriter([&](const std::string& line) {
    const nlohmann::json j = nlohmann::json::parse(line);
    if (j["kind"] == "slice") tracedCombos.push_back(j["combo"]);
  });
  KnifeWorld w;
  Upright(w);
  TargetOnBlade(w, true, false);
  w.Step();
  EXPECT_TRUE(PlayerService::Instance().IsPerfectComboFirst);
  EXPECT_EQ(log.Count("切到第一个First了"), 1);
  TargetOnBlade(w, false, true);
  w.Step();
  EXPECT_EQ(log.Count("切到一个Last了"), 1);
  EXPECT_EQ(log.Count("恭喜你全切完了"), 1);
  // Every further slice of the same flight completes it again.
  TargetOnBlade(w);
  w.Step();
  EXPECT_EQ(log.Count("恭喜你全切完了"), 2);
  ASSERT_EQ(w.slices.size(), 3u);
  EXPECT_EQ(w.slices[0].comboNum, 1);
  EXPECT_EQ(w.slices[1].comboNum, 2);
  EXPECT_EQ(w.slices[2].comboNum, 2);
  carvex::Trace::SetWriter({});
  EXPECT_EQ(tracedCombos, (std::vector<int>{1, 2, 2}));  // the points fired, not worked out again
  EXPECT_EQ(PlayerService::Instance().TempCutNumAdd(), 3);
  // Each completion asks for one more evaluation popup; this world has no form manager, so
  // each request shows as the helper's refusal.
  EXPECT_EQ(log.Count("'Game/EvaluateForm' not opened"), 2);
}

TEST(PlayerBlade, MarkersCutInTwoFlightsAreNoCombo) {
  carvex::testing::LogCapture log;
  KnifeWorld w;
  Upright(w);
  TargetOnBlade(w, true, false);
  w.Step();
  w.Tap();
  w.Step();  // the tap clears the flags of the flight
  EXPECT_FALSE(PlayerService::Instance().IsPerfectComboFirst);
  TargetOnBlade(w, false, true);
  w.Step();
  ASSERT_EQ(w.slices.size(), 2u);
  EXPECT_EQ(w.slices[1].comboNum, 1);
  EXPECT_EQ(log.Count("恭喜你全切完了"), 0);
}

TEST(PlayerBlade, ATargetWithBothMarkersCompletesTheComboAlone) {
  carvex::testing::LogCapture log;
  KnifeWorld w;
  Upright(w);
  TargetOnBlade(w, true, true);
  w.Step();
  ASSERT_EQ(w.slices.size(), 1u);
  EXPECT_EQ(w.slices[0].comboNum, 2);
  EXPECT_EQ(log.Count("恭喜你全切完了"), 1);
  EXPECT_EQ(log.Count("'Game/EvaluateForm' not opened"), 1);
}

// What the blade does on the level's other surfaces, by tag and the state it finds.
struct SpotCase {
  const char* tag;
  GameState before;
  GameState after;
  bool frozen;
  const char* line;  ///< a log line that must appear, or nullptr
  const char* form;  ///< the form asked for (in "Middle"), or nullptr for none
};

TEST(PlayerBlade, SpotsDeathGroundAndFinishTable) {
  const SpotCase cases[] = {
      {"SafeSpot", GameState::Start, GameState::Start, true, nullptr, nullptr},
      {"Ground_Death", GameState::Start, GameState::Lose, true, "游戏失败", "Game/LoseForm"},
      {"Ground_Death", GameState::Win, GameState::Win, true, "游戏失败", nullptr},
      {"Ground_Death", GameState::Lose, GameState::Lose, true, "游戏失败", "Game/LoseForm"},
      {"SafeSpot_Finish", GameState::Start, GameState::Win, true, "游戏win", "Game/WinForm"},
      {"SafeSpot_Finish", GameState::Win, GameState::Win, false, nullptr, nullptr},
      {"SafeSpot_Finish", GameState::Lose, GameState::Lose, true, "游戏win", nullptr},
      {"Untagged", GameState::Start, GameState::Start, false, nullptr, nullptr},
  };
  for (const SpotCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.tag << " while " << GameStateName(c.before));
    carvex::testing::LogCapture log;
    std::vector<nlohmann::json> analytics;
    carvex::Trace::SetWriter([&](const std::string& line) {
      nlohmann::json j = nlohmann::json::parse(line);
      if (j["kind"] == "analytics") analytics.push_back(j);
    });
    KnifeWorld w;
    Upright(w);
    w.mgr->_GameState = c.before;
    w.AddBox(c.tag, BladeAt(w));
    w.Step();
    const Vec3 at = w.knifeObject->GetTransform().Position();
    w.Step(3);
    carvex::Trace::SetWriter({});
    // The death ground marks the lost level for the analytics, whatever the state was.
    const bool death = std::string(c.tag) == "Ground_Death";
    ASSERT_EQ(analytics.size(), death ? 1u : 0u);
    if (death) {
      EXPECT_EQ(analytics[0]["point"], "level_lost");
    }
    EXPECT_EQ(w.mgr->_GameState, c.after);
    EXPECT_EQ(w.body->constraints, c.frozen ? PlayerControl::kFrozenConstraints
                                            : PlayerControl::kMovingConstraints);
    if (c.frozen) {
      EXPECT_EQ(w.knifeObject->GetTransform().Position(), at);
    }
    if (c.line) {
      EXPECT_EQ(log.Count(c.line), 1);
    }
    EXPECT_EQ(log.Count("游戏win") + log.Count("游戏失败"), c.line ? 1 : 0);
    // This world has no form manager: the request for the form shows as the helper's refusal.
    EXPECT_EQ(log.Count("not opened"), c.form ? 1 : 0);
    if (c.form) {
      EXPECT_EQ(log.Count(std::string("'") + c.form + "' not opened"), 1);
    }
    EXPECT_TRUE(w.slices.empty());
  }
}

TEST(PlayerKnifeHandle, BouncesOffTargetsSpotsAndTheFinishTableOnly) {
  const struct {
    const char* tag;
    bool bounces;
  } cases[] = {{"KnifeTarget", true}, {"SafeSpot", true}, {"SafeSpot_Finish", true},
               {"Ground_Death", false}, {"Untagged", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    KnifeWorld w;
    Upright(w);
    w.mgr->_GameState = GameState::Win;  // the handle does not look at the state
    SceneObject& box = w.AddBox(c.tag, HandleAt(w));
    w.Step();
    if (c.bounces) {
      const Vec3 v = w.body->Velocity();
      EXPECT_NEAR(v.y, 3.2f, 1e-5f);
      EXPECT_NEAR(v.z, -4.0f, 1e-5f);
      EXPECT_EQ(w.PlayedSounds(), std::vector<std::string>{kPunch});
    } else {
      EXPECT_LT(w.body->Velocity().y, 0.0f);
      EXPECT_TRUE(w.PlayedSounds().empty());
    }
    EXPECT_EQ(w.body->constraints, PlayerControl::kMovingConstraints);
    EXPECT_TRUE(Touchable(box));  // a target touched by the handle stays whole
    EXPECT_TRUE(w.slices.empty());
    EXPECT_EQ(PlayerService::Instance().TempCutNumAdd(), 0);
    EXPECT_EQ(w.mgr->_GameState, GameState::Win);
  }
}

TEST(PlayerBlade, FindsTheKnifeAmongItsParents) {
  KnifeWorld w;
  EXPECT_EQ(w.blade->knife.Get(), w.control);
  EXPECT_EQ(w.blade->rb.Get(), w.body);
  EXPECT_EQ(w.handle->knife.Get(), w.control);
  EXPECT_EQ(w.handle->rb.Get(), w.body);
}

TEST(GameplayTrace, JumpsStateChangesAndSticksAreOneLineEach) {
  std::vector<nlohmann::json> lines;
  carvex::Trace::SetWriter([&](const std::string& line) { lines.push_back(nlohmann::json::parse(line)); });
  {
    KnifeWorld w;
    w.Tap();
    w.Step();
    Upright(w);
    w.AddBox("SafeSpot", BladeAt(w));
    w.Step();
    w.control->Jump(true);
    w.AddBox("SafeSpot_Finish", BladeAt(w));
    w.Step(2);
    w.mgr->_GameState = GameState::Start;  // a direct write, as a level build makes it
    w.Step();
  }
  carvex::Trace::SetWriter({});

  std::vector<std::string> kinds;
  for (const auto& l : lines) kinds.push_back(l["kind"]);
  // The fixture's level starts with a direct write of Start, reported at the end of its frame.
  EXPECT_EQ(kinds, (std::vector<std::string>{"game_state", "jump", "knife_stick", "jump",
                                             "knife_stick", "game_state", "game_state"}));
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0]["from"], "None");
  EXPECT_EQ(lines[0]["to"], "Start");
  EXPECT_EQ(lines[1]["bounce"], false);
  EXPECT_NEAR(lines[1]["velocity"][1].get<double>(), 6.4, 1e-5);
  EXPECT_NEAR(lines[1]["velocity"][2].get<double>(), 2.4, 1e-5);
  EXPECT_EQ(lines[2]["spot"], "SafeSpot");
  EXPECT_EQ(lines[3]["bounce"], true);
  EXPECT_NEAR(lines[3]["velocity"][2].get<double>(), -4.0, 1e-5);
  EXPECT_EQ(lines[4]["spot"], "SafeSpot_Finish");
  EXPECT_EQ(lines[5]["from"], "Start");
  EXPECT_EQ(lines[5]["to"], "Win");
  EXPECT_EQ(lines[6]["from"], "Win");
  EXPECT_EQ(lines[6]["to"], "Start");
}

}  // namespace
}  // namespace gameplay_test
