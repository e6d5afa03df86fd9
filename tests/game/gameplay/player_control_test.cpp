/*
 * Drives the knife's PlayerControl through taps, single physics steps and game-state changes, and
 * checks its velocity, spin, constraints, sounds and log lines. Each test builds its own
 * KnifeWorld, so nothing but the PlayerService singleton carries over between them. Tests either
 * tap and step, or place the knife and seed fields by name before stepping. The seeded
 * BeforeVecter3 decides how a step reads: above the current position is falling, below is rising,
 * equal is level. A step is 0.02 s of game time, and the expected numbers follow from that.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/trace.h"
#include "engine/serial/component_types.h"
#include "engine/serial/write_context.h"
#include "game/progress/player_service.h"
#include "knife_world.h"
#include "support/log_capture.h"

namespace gameplay_test {
namespace {

using carvex::Vec3;
using KnifeAction = PlayerControl::KnifeAction;
using KnifeState = PlayerControl::KnifeState;

// The sound tells the two jumps apart: a launch from a tap plays kSwing, a bounce plays kPunch.
constexpr const char* kSwing = "Assets/Project/Audio/Sound/Dagger Swing 3.wav";
constexpr const char* kPunch = "Assets/Project/Audio/Sound/Earth Punch 3.wav";

// Compares per axis, so a failure names the component that is off.
void ExpectVec(const Vec3& actual, const Vec3& expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

/// 1 − |q1·q2|: 0 for the same rotation.
float RotationGap(const carvex::Quat& a, const carvex::Quat& b) {
  // The absolute value matters because q and −q describe the same rotation; without it an equal
  // turn could show a gap of 2.
  return 1.0f - std::abs(glm::dot(a, b));
}

// Counts whole-string matches, so the asset path must be given in full.
int Count(const std::vector<std::string>& items, const std::string& item) {
  return static_cast<int>(std::count(items.begin(), items.end(), item));
}

TEST(PlayerControl, TapFromRestLaunchesUpAndForwardAndClearsTheComboFlags) {
  KnifeWorld w;
  // Both flags are raised first so that the launch visibly clears them. The service is a singleton
  // that outlives a single world, so a test sets the flags it is going to check.
  PlayerService::Instance().IsPerfectComboFirst = true;
  PlayerService::Instance().IsPerfectComboLast = true;

  w.Tap();
  w.Step();  // the event pool delivers the tap during this frame, after its physics step

  ExpectVec(w.body->Velocity(), Vec3(0.0f, 6.4f, 2.4f));
  EXPECT_EQ(w.body->constraints, PlayerControl::kMovingConstraints);
  EXPECT_FLOAT_EQ(w.control->RollActionTime(), 0.0f);
  EXPECT_EQ(w.PlayedSounds(), std::vector<std::string>{kSwing});
  EXPECT_FALSE(PlayerService::Instance().IsPerfectComboFirst);
  EXPECT_FALSE(PlayerService::Instance().IsPerfectComboLast);
}

// Calls Jump(true) directly, without the event pool, so the velocity can be read without a step.
// Unlike a launch, the bounce must leave a raised combo flag raised.
TEST(PlayerControl, BounceGoesUpAndBackAndLeavesTheComboFlags) {
  KnifeWorld w;
  PlayerService::Instance().IsPerfectComboFirst = true;
  w.control->Jump(true);
  ExpectVec(w.body->Velocity(), Vec3(0.0f, 3.2f, -4.0f));
  EXPECT_EQ(w.body->constraints, PlayerControl::kMovingConstraints);
  EXPECT_EQ(w.PlayedSounds(), std::vector<std::string>{kPunch});
  EXPECT_TRUE(PlayerService::Instance().IsPerfectComboFirst);
}

TEST(PlayerControl, SecondTapInMidAirReplacesTheVelocityAndRestartsTheFullSpin) {
  KnifeWorld w;
  w.Tap();
  w.Step();
  // Fly until the knife falls and its spin has braked below full speed.
  int steps = 0;
  // Both conditions are needed, since a knife that has just begun to fall can still turn at full
  // speed. The cap of 100 steps, 2 s of game time, turns a knife that never brakes into a failed
  // assertion instead of an endless loop.
  while (!(w.control->GetKnifeState() == KnifeState::down &&
           w.control->RotateSpeed() < PlayerControl::speedNormal) &&
         steps < 100) {
    w.Step();
    ++steps;
  }
  ASSERT_LT(steps, 100);
  // Preconditions for the second tap: the fall and the running roll time must both be there to be
  // replaced. Were the launch added to the old velocity, the result would stay below 6.4.
  EXPECT_LT(w.body->Velocity().y, 0.0f);
  EXPECT_GT(w.control->RollActionTime(), 0.0f);

  w.Tap();
  w.Step();
  ExpectVec(w.body->Velocity(), Vec3(0.0f, 6.4f, 2.4f));
  EXPECT_FLOAT_EQ(w.control->RollActionTime(), 0.0f);
  // The step right after the tap still compares with the fall of the step before it; the one
  // after that rises.
  w.Step(2);
  EXPECT_EQ(w.control->GetKnifeState(), KnifeState::up);
  EXPECT_FLOAT_EQ(w.control->RotateSpeed(), 490.0f);
  // One swing per tap; the flight between them adds none.
  EXPECT_EQ(Count(w.PlayedSounds(), kSwing), 2);
}

// One falling step from a seeded state: the knife stands frozen at the origin while the height it
// had "before" is above it, so the step reads as falling at exactly the seeded pitch.
struct FallCase {
  float theta;       ///< accumulated turn, degrees
  float startSpeed;  ///< rotateSpeed before the step
  float speed;       ///< rotateSpeed after it
};

// The law works on the pitch read back from the rotation, not on the accumulated turn. That
// reading folds angles past 90: 172 comes back as 180 − 172 = 8, and 200 as −20, which is 340.
// Hence a knife turned by 172 keeps its speed while one turned by 200 returns to 490.
TEST(PlayerControl, FallingSpinLawForOneStep) {
  const FallCase cases[] = {
      {45.0f, 490.0f, 437.08f},   // brakes: 490 × (1 − 45 × 0.12 × 0.02)
      {80.0f, 490.0f, 395.92f},   // brakes harder at a steeper pitch
      {5.0f, 490.0f, 490.0f},     // pitch 5: kept
      {172.0f, 300.0f, 300.0f},   // θ in [170, 180]: pitch 8, kept
      {179.0f, 300.0f, 300.0f},   // pitch 1, kept
      {300.0f, 100.0f, 490.0f},   // past 180: back to full speed
      {200.0f, 100.0f, 490.0f},   // pitch 340
      {45.0f, -20.0f, -20.0f},    // a negative speed is left as it is
  };
  for (const FallCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "theta " << c.theta << " speed " << c.startSpeed);
    KnifeWorld w;
    // Frozen constraints keep gravity from moving the knife, so only the seeded height difference
    // makes this a fall.
    w.PlaceKnife(Vec3(0.0f), Vec3(c.theta, 0.0f, 0.0f), PlayerControl::kFrozenConstraints);
    SetFields(*w.control, {{"BeforeVecter3", {0.0f, 1.0f, 0.0f}}, {"rotateSpeed", c.startSpeed}});
    w.Step();
    EXPECT_NEAR(w.control->RotateSpeed(), c.speed, 1e-3f);
    // The turn of that step uses the new speed.
    const carvex::Quat expected = carvex::Euler(c.theta + 0.02f * c.speed, 0.0f, 0.0f);
    // Shows the order inside the step: first the speed changes, then the knife turns. For the
    // first case the turn ends at 45 + 0.02 × 437.08 = 53.74 degrees; with the old speed it would
    // end at 54.8.
    EXPECT_LT(RotationGap(w.knifeObject->GetTransform().Rotation(), expected), 1e-6f);
    EXPECT_EQ(w.control->GetKnifeAction(), KnifeAction::none);
    EXPECT_NEAR(w.control->RollActionTime(), 0.02f, 1e-6f);
    EXPECT_EQ(w.control->GetKnifeState(), KnifeState::none);  // falling from none stays none
  }
}

// The speed is seeded at 12 so that 490 can only come from the rising step setting it. Pitch 45
// would brake a falling knife, so this also shows that the braking law is left out on the way up.
TEST(PlayerControl, RisingStepSpinsAtFullSpeed) {
  KnifeWorld w;
  w.PlaceKnife(Vec3(0.0f), Vec3(45.0f, 0.0f, 0.0f), PlayerControl::kFrozenConstraints);
  SetFields(*w.control, {{"BeforeVecter3", {0.0f, -1.0f, 0.0f}}, {"rotateSpeed", 12.0f}});
  w.Step();
  EXPECT_FLOAT_EQ(w.control->RotateSpeed(), 490.0f);
  EXPECT_EQ(w.control->GetKnifeState(), KnifeState::up);
  EXPECT_NEAR(w.control->Pitch(), 45.0f + 9.8f, 1e-3f);
}

TEST(PlayerControl, HighLongFallOnlyNotesTheSwitchedOffRoll) {
  // The first case meets both conditions; the other two each miss one, 26.9 by height and 1.3 by
  // time. They fix the limits to above 26.9 and at most 27, and above 1.3 and at most 1.4.
  const struct {
    float height, rollTime;
    int notes;
  } cases[] = {{27.0f, 1.4f, 1}, {26.9f, 2.0f, 0}, {40.0f, 1.3f, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "height " << c.height << " falling " << c.rollTime);
    carvex::testing::LogCapture log;
    KnifeWorld w;
    w.PlaceKnife(Vec3(0.0f, c.height, 0.0f), Vec3(5.0f, 0.0f, 0.0f),
                 PlayerControl::kFrozenConstraints);
    // The previous position equals the current one, so the step is level and the pitch stays at 5
    // even with the speed at 490.
    SetFields(*w.control, {{"BeforeVecter3", {0.0f, c.height, 0.0f}},
                           {"rollActionTime", c.rollTime},
                           {"rotateSpeed", 490.0f}});
    w.Step();
    EXPECT_EQ(log.Count("空中强制翻滚暂时屏蔽"), c.notes);
    EXPECT_NEAR(w.control->Pitch(), 5.0f, 1e-3f);
  }
}

TEST(PlayerControl, BrakingBelowOneStopsAndTheSlowMoveStartsOnALaterFallingStep) {
  carvex::testing::LogCapture log;
  KnifeWorld w;
  // Free to fall (gravity), at pitch 45, just fast enough to brake below 1 in one step.
  w.PlaceKnife(Vec3(0.0f), Vec3(45.0f, 0.0f, 0.0f), PlayerControl::kMovingConstraints);
  // One braking step gives 1.05 × (1 − 45 × 0.12 × 0.02) = 0.937, which is below 1 and is
  // therefore cut to exactly 0.
  SetFields(*w.control, {{"BeforeVecter3", {0.0f, 1.0f, 0.0f}}, {"rotateSpeed", 1.05f}});
  w.Step();
  EXPECT_EQ(w.control->RotateSpeed(), 0.0f);  // exactly 0
  EXPECT_EQ(log.Count("速度小于1拉"), 0);
  EXPECT_EQ(w.control->GetKnifeAction(), KnifeAction::none);

  w.Step();  // falling again, still inside the window, speed 0
  EXPECT_EQ(log.Count("速度小于1拉"), 1);
  EXPECT_EQ(log.Count("IESlowMove:"), 1);
  EXPECT_EQ(w.control->GetKnifeAction(), KnifeAction::slowMove);
  // The slow move starts the speed at 1 and the same step already adds its gain of 900 per second:
  // 1 + 18 = 19.
  EXPECT_NEAR(w.control->RotateSpeed(), 1.0f + 0.02f * 900.0f, 1e-4f);

  // The slow move lasts one second of game time: it began in the physics step of frame 2 and
  // ends in frame 52, 50 frames of 0.02 s later; it never starts twice meanwhile.
  w.Step(49);
  EXPECT_EQ(w.control->GetKnifeAction(), KnifeAction::slowMove);
  EXPECT_EQ(log.Count("IESlowMove:"), 1);
  w.Step();
  EXPECT_EQ(w.control->GetKnifeAction(), KnifeAction::none);
}

TEST(PlayerControl, ARollSpinsAtFullSpeedWhileFallingAndLastsATenthOfASecond) {
  carvex::testing::LogCapture log;
  KnifeWorld w;
  // Falling inside the braking window at a speed that would otherwise brake to a standstill.
  w.PlaceKnife(Vec3(0.0f), Vec3(45.0f, 0.0f, 0.0f), PlayerControl::kFrozenConstraints);
  // With speed 0 inside the braking window, a fall without a roll would log the stop line and
  // start the slow move. That makes the 490 below attributable to the roll alone.
  SetFields(*w.control, {{"BeforeVecter3", {0.0f, 1.0f, 0.0f}}, {"rotateSpeed", 0.0f}});
  w.control->StartRoutine(w.control->IEActionRoll());
  EXPECT_EQ(w.control->GetKnifeAction(), KnifeAction::roll) << "the first step runs at once";
  w.Step();
  EXPECT_FLOAT_EQ(w.control->RotateSpeed(), 490.0f);
  EXPECT_NEAR(w.control->Pitch(), 45.0f + 9.8f, 1e-3f);
  EXPECT_EQ(log.Count("速度小于1拉"), 0) << "a roll skips the braking law";

  // A second roll while one runs ends at once and changes nothing.
  EXPECT_EQ(w.control->StartRoutine(w.control->IEActionRoll()), 0u) << "ended at once";
  // 0.1 s of game time: over in frame 5, counted from the frame before the routine began.
  w.Step(3);
  EXPECT_EQ(w.control->GetKnifeAction(), KnifeAction::roll);
  w.Step();
  EXPECT_EQ(w.control->GetKnifeAction(), KnifeAction::none);

  // Nothing else may be running: a roll waits for the slow move.
  SetFields(*w.control, {{"_knifeAction", "slowMove"}});
  EXPECT_EQ(w.control->StartRoutine(w.control->IEActionRoll()), 0u);
  EXPECT_EQ(w.control->GetKnifeAction(), KnifeAction::slowMove);
}

TEST(PlayerControl, BoundBackIsTheBounceOfTheHandle) {
  KnifeWorld w;
  PlayerService::Instance().IsPerfectComboLast = true;
  // A nonzero roll time is seeded so that the 0 below proves BoundBack resets it.
  SetFields(*w.control, {{"rollActionTime", 0.7f}});
  w.control->BoundBack();
  ExpectVec(w.body->Velocity(), Vec3(0.0f, 3.2f, -4.0f));
  EXPECT_EQ(w.body->constraints, PlayerControl::kMovingConstraints);
  EXPECT_FLOAT_EQ(w.control->RollActionTime(), 0.0f);
  EXPECT_EQ(w.PlayedSounds(), std::vector<std::string>{kPunch});
  EXPECT_TRUE(PlayerService::Instance().IsPerfectComboLast);
}

// Speed 0 in a falling step reaches the stop branch, so its line is logged, but the action already
// being slowMove keeps a second routine from starting. A fresh start would leave the speed at 19
// instead of 18.
TEST(PlayerControl, SlowMoveAlreadyRunningIsNotStartedAgain) {
  carvex::testing::LogCapture log;
  KnifeWorld w;
  w.PlaceKnife(Vec3(0.0f), Vec3(45.0f, 0.0f, 0.0f), PlayerControl::kFrozenConstraints);
  SetFields(*w.control, {{"BeforeVecter3", {0.0f, 1.0f, 0.0f}},
                         {"rotateSpeed", 0.0f},
                         {"_knifeAction", "slowMove"}});
  w.Step();
  EXPECT_EQ(log.Count("速度小于1拉"), 1);
  EXPECT_EQ(log.Count("IESlowMove:"), 0);
  EXPECT_NEAR(w.control->RotateSpeed(), 0.02f * 900.0f, 1e-4f);  // only the slow move's gain
}

// With equal positions the step neither rises nor falls, so no turn is applied and the rotation
// must match exactly. The slow move's gain does not depend on that: three steps add 18 each, from
// 100 to 154.
TEST(PlayerControl, LevelStepDoesNotTurnEvenWhileTheSlowMoveRaisesTheSpeed) {
  KnifeWorld w;
  w.PlaceKnife(Vec3(0.0f, 2.0f, 3.0f), Vec3(45.0f, 0.0f, 0.0f), PlayerControl::kFrozenConstraints);
  SetFields(*w.control, {{"BeforeVecter3", {0.0f, 2.0f, 3.0f}},
                         {"rotateSpeed", 100.0f},
                         {"_knifeAction", "slowMove"}});
  const carvex::Quat before = w.knifeObject->GetTransform().Rotation();
  w.Step(3);
  EXPECT_EQ(w.knifeObject->GetTransform().Rotation(), before);
  EXPECT_NEAR(w.control->RotateSpeed(), 100.0f + 3 * 18.0f, 1e-3f);
  EXPECT_EQ(w.control->GetKnifeState(), KnifeState::none);
}

TEST(PlayerControl, BelowTheFallLimitTheKnifeFreezesAndTapsAreIgnored) {
  KnifeWorld w;
  // The body starts free to fall, so finding it still at −8 afterwards shows that the freeze takes
  // hold before physics moves it.
  w.PlaceKnife(Vec3(0.0f, -8.0f, 5.0f), Vec3(45.0f, 0.0f, 0.0f), PlayerControl::kMovingConstraints);
  SetFields(*w.control, {{"BeforeVecter3", {0.0f, -7.0f, 5.0f}}, {"rotateSpeed", 300.0f}});
  w.Step();
  EXPECT_EQ(w.body->constraints, PlayerControl::kFrozenConstraints);
  EXPECT_NEAR(w.control->Pitch(), 45.0f, 1e-3f);  // no spin
  // The seeded value is still there: below the limit the step ends without recording the current
  // position.
  ExpectVec(w.control->GetBeforeVecter3(), Vec3(0.0f, -7.0f, 5.0f));

  w.Tap();
  w.Step(3);
  EXPECT_EQ(w.body->constraints, PlayerControl::kFrozenConstraints);
  ExpectVec(w.knifeObject->GetTransform().Position(), Vec3(0.0f, -8.0f, 5.0f));
  EXPECT_TRUE(w.PlayedSounds().empty());
}

// The seeds describe a braking fall, so a spin law still running would drop the speed from 490 to
// 437.08 in the first step. The combo flag serves the same purpose for the tap, because a launch
// would clear it.
TEST(PlayerControl, WinAndLoseBlockTapsAndTheSpin) {
  for (GameState state : {GameState::Win, GameState::Lose}) {
    SCOPED_TRACE(GameStateName(state));
    KnifeWorld w;
    w.PlaceKnife(Vec3(0.0f), Vec3(45.0f, 0.0f, 0.0f), PlayerControl::kMovingConstraints);
    SetFields(*w.control, {{"BeforeVecter3", {0.0f, 1.0f, 0.0f}}, {"rotateSpeed", 490.0f}});
    w.mgr->_GameState = state;
    PlayerService::Instance().IsPerfectComboFirst = true;
    w.Tap();
    w.Step(5);
    EXPECT_NEAR(w.control->Pitch(), 45.0f, 1e-3f);
    EXPECT_FLOAT_EQ(w.control->RotateSpeed(), 490.0f);
    EXPECT_LT(w.body->Velocity().y, 0.0f);  // just falling: no launch
    EXPECT_TRUE(w.PlayedSounds().empty());
    EXPECT_TRUE(PlayerService::Instance().IsPerfectComboFirst);
  }
}

TEST(PlayerControl, ResetPlayerPutsTheKnifeBackFrozenWhateverTheState) {
  for (GameState state : {GameState::Start, GameState::Win, GameState::Lose}) {
    SCOPED_TRACE(GameStateName(state));
    KnifeWorld w;
    w.Tap();
    w.Step(10);
    w.mgr->_GameState = state;
    // Kept to show that the reset touches position, rotation and constraints but not the spin
    // speed. The knife state likewise stays up, as the ten steps of flight left it.
    const float speed = w.control->RotateSpeed();
    w.control->ResetPlayer();
    EXPECT_EQ(w.body->constraints, PlayerControl::kFrozenConstraints);
    EXPECT_EQ(w.knifeObject->GetTransform().Position(), Vec3(0.0f, -3.77f, 0.0f));
    EXPECT_LT(RotationGap(w.knifeObject->GetTransform().Rotation(), carvex::Euler(197, 0, 0)),
              1e-6f);
    // The same rotation as Euler(197, 0, 0), read back in folded form: 180 − 197 = −17, which is
    // 343, with the other two axes turned by 180.
    ExpectVec(w.knifeObject->GetTransform().EulerAngles(), Vec3(343.0f, 180.0f, 180.0f), 1e-3f);
    EXPECT_EQ(w.control->RotateSpeed(), speed);
    EXPECT_EQ(w.control->GetKnifeState(), KnifeState::up);
    // Frozen: it stays exactly there.
    w.Step(5);
    EXPECT_EQ(w.knifeObject->GetTransform().Position(), Vec3(0.0f, -3.77f, 0.0f));
  }
}

// Skin ids count from 1 and blade effect levels from 0, so 1 shows the first model but the third
// effect is level 2. A value outside the range hides all three, and at most one is shown at a
// time.
TEST(PlayerControl, SkinModelsAndBladeEffects) {
  struct Case {
    int arg;
    std::vector<bool> shown;
  };
  const Case skins[] = {{1, {true, false, false}}, {3, {false, false, true}},
                        {0, {false, false, false}}, {4, {false, false, false}},
                        {-1, {false, false, false}}};
  const Case effects[] = {{0, {true, false, false}}, {2, {false, false, true}},
                          {3, {false, false, false}}, {-1, {false, false, false}}};
  KnifeWorld w;
  carvex::testing::LogCapture log;
  for (const Case& c : skins) {
    w.control->ReFreshlayerKnife(c.arg);
    for (size_t i = 0; i < 3; ++i)
      EXPECT_EQ(w.skins->Child(i)->ActiveSelf(), c.shown[i]) << "skin id " << c.arg << " model " << i;
  }
  // One line per call, including the three ids that match no model.
  EXPECT_EQ(log.Count("场景显示玩家选择武器"), 5);
  for (const Case& c : effects) {
    w.control->SetEffectBlade(c.arg);
    for (size_t i = 0; i < 3; ++i)
      EXPECT_EQ(w.effects[i]->ActiveSelf(), c.shown[i]) << "level " << c.arg << " effect " << i;
  }
}

// The tap is still sent, but after Close no handler turns it into a launch, so the knife keeps its
// initial frozen constraints and stays silent.
TEST(PlayerControl, CloseRemovesTheJumpSubscription) {
  KnifeWorld w;
  w.control->Close();
  w.Tap();
  w.Step();
  EXPECT_EQ(w.body->constraints, PlayerControl::kFrozenConstraints);
  EXPECT_TRUE(w.PlayedSounds().empty());
}

// Field names are the keys under which scenes store values, so the odd spellings are part of the
// format. Renaming or reordering a field in a component must fail here.
TEST(GameplayTypes, ScenesNameEveryFieldInDeclarationOrder) {
  KnifeWorld w;
  auto names = [](const carvex::Component& c) {
    std::vector<std::string> out;
    for (const auto& f : carvex::ComponentTypes::Default().TypeOf(c)->FieldList())
      out.push_back(f->Name());
    return out;
  };
  EXPECT_EQ(names(*w.control),
            (std::vector<std::string>{"rb", "force", "isFire", "rollActionTime", "_knifeState",
                                      "_knifeAction", "BeforeVecter3", "rotateSpeed",
                                      "KinfesParent", "EffectObjs"}));
  EXPECT_EQ(names(*w.mgr), (std::vector<std::string>{"GameObjTransferStation", "_PlayerControl",
                                                     "_MapMgr", "BoundingWallsTransf",
                                                     "_CameraFollower", "Mat_Common",
                                                     "Texture_common", "_GameState"}));
  EXPECT_EQ(names(*w.blade), (std::vector<std::string>{"rb", "knife"}));
  EXPECT_EQ(names(*w.handle), (std::vector<std::string>{"rb", "knife"}));

  // A scene value written back reads the enum names and the defaults.
  carvex::WriteContext ctx(carvex::ComponentTypes::Default());
  // Writes an untouched component, so the values are its defaults; enums must come out as names,
  // not numbers.
  const carvex::Json json =
      carvex::ComponentTypes::Default().TypeOf(*w.control)->Write(*w.control, ctx);
  EXPECT_EQ(json["force"], 8);
  EXPECT_EQ(json["_knifeState"], "none");
  EXPECT_EQ(json["_knifeAction"], "none");
  const carvex::Json state = carvex::ComponentTypes::Default().TypeOf(*w.mgr)->Write(*w.mgr, ctx);
  EXPECT_EQ(state["_GameState"], "Start");
}

}  // namespace
}  // namespace gameplay_test
