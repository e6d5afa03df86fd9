// The stamina meter on a small headless world with the timer service and an in-memory settings
// store: its start, spending and refilling with their events, growth in game time and while
// the game was closed, and what it stores.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/scene/world.h"
#include "engine/timer/timer_system.h"
#include "framework/registry/component_registry.h"
#include "framework/setting/setting_manager.h"
#include "game/services/date_util.h"
#include "game/services/game_sp_component.h"

namespace {

using State = GameSPComponent::AutoTimeState;

class StaminaWorld : public ::testing::Test {
 protected:
  StaminaWorld() {
    carvex::ComponentRegistry::Of(world);
    world.AddSystem<carvex::TimerSystem>(world);
    store = &world.CreateObject("Setting").AddComponent<carvex::SettingManager>(":memory:");
  }

  /// Makes the meter with these scene values; it starts on the next frame.
  GameSPComponent& Meter(int upperLimit, bool autoGrow = true, bool offlineGrow = false) {
    sp = &world.CreateObject("GameSP").AddComponent<GameSPComponent>();
    sp->SetUpperLimit(upperLimit);
    sp->SetAdAdd(5);
    sp->SetConsumeSp(1);
    sp->SetIsAutoGrow(autoGrow);
    sp->SetIsOfflineGrow(offlineGrow);
    sp->OnHpChanged().AddListener([this](int v) { events.push_back("changed " + std::to_string(v)); });
    sp->OnSpZero().AddListener([this] { events.push_back("zero"); });
    sp->OnSpFilled().AddListener([this] { events.push_back("full"); });
    world.Step(0.25);
    return *sp;
  }

  /// Game seconds in quarter-second frames.
  void Run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 4 + 0.5); ++i) world.Step(0.25);
  }

  static std::string SecondsFromNow(int64_t delta) {
    return std::to_string(Kestrel::Utils::DateUtil::GetTimeStamp(true) + delta);
  }

  carvex::World world;
  carvex::SettingManager* store = nullptr;
  GameSPComponent* sp = nullptr;
  std::vector<std::string> events;
};

TEST_F(StaminaWorld, AFirstStartIsFullWithoutATimerAndStoresTheLimitAtTheFirstSave) {
  GameSPComponent& m = Meter(5);
  EXPECT_EQ(m.Sp(), 5);
  EXPECT_TRUE(m.IsFull());
  EXPECT_EQ(m.AutoState(), State::Stop);
  EXPECT_FALSE(store->Has("Game.SPUpper"));
  m.Save();
  EXPECT_EQ(store->GetInt("Game.SPUpper"), 5);
  EXPECT_EQ(store->GetInt("Game.SP"), 5);
  // The stored limit wins over the scene's on the next start.
  world.Destroy(m.GetObject());
  world.Step(0.25);
  store->SetInt("Game.SP", 3);
  EXPECT_EQ(Meter(9).UpperLimit(), 5);
  EXPECT_EQ(sp->Sp(), 3);
}

TEST_F(StaminaWorld, SpendingAndRefillingRaiseTheirEventsInOrder) {
  GameSPComponent& m = Meter(5, /*autoGrow=*/false);
  m.SetSp(2);
  EXPECT_FALSE(m.SubSp(3));
  EXPECT_EQ(m.Sp(), 2);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(m.SubSp(2));
  EXPECT_EQ(m.Sp(), 0);
  EXPECT_EQ(events, (std::vector<std::string>{"changed 2", "zero"}));
  EXPECT_EQ(store->GetInt("Game.SP", -1), 0);  // every change is stored

  events.clear();
  m.SetIsAutoGrow(true);
  m.SetSp(3);
  m.StartAutoGrow();
  m.AddSp(10);
  EXPECT_EQ(m.Sp(), 5);
  EXPECT_EQ(m.AutoState(), State::Stop);  // full: the growth stops
  EXPECT_EQ(events, (std::vector<std::string>{"changed 10", "full"}));
  events.clear();
  m.AddSp(1);  // already full: nothing at all
  EXPECT_TRUE(events.empty());
}

TEST_F(StaminaWorld, GrowthTakesOneStepEvery121SecondsOfGameTimeAndResumesAStoredPart) {
  GameSPComponent& m = Meter(5);
  ASSERT_TRUE(m.SubSp());  // 4: spending from full starts the growth
  EXPECT_EQ(m.AutoState(), State::Start);
  events.clear();
  Run(120.5);
  EXPECT_EQ(m.Sp(), 4);
  EXPECT_FLOAT_EQ(m.GrowTime(), 120.0f);
  Run(1.0);
  EXPECT_EQ(m.Sp(), 5);
  EXPECT_EQ(events, (std::vector<std::string>{"changed 1", "full"}));
  EXPECT_EQ(m.AutoState(), State::Stop);
  EXPECT_FLOAT_EQ(store->GetFloat("Game.SPTime", -1.0f), 0.0f);

  // A paused meter does not grow, and spending does not restart it.
  ASSERT_TRUE(m.SubSp());
  m.PauseAutoGrow();
  ASSERT_TRUE(m.SubSp());
  EXPECT_EQ(m.AutoState(), State::Pause);
  Run(130);
  EXPECT_EQ(m.Sp(), 3);
  m.ResumeAutoGrow();
  Run(122);
  EXPECT_EQ(m.Sp(), 4);

  // A restart picks up the part of a step stored last time.
  world.Destroy(m.GetObject());
  world.Step(0.25);
  store->SetInt("Game.SP", 2);
  store->SetFloat("Game.SPTime", 100.0f);
  GameSPComponent& again = Meter(5);
  EXPECT_EQ(again.AutoState(), State::Start);
  EXPECT_FLOAT_EQ(again.GetLeftTime(), 20.0f);
  Run(20.5);
  EXPECT_EQ(again.Sp(), 2);
  Run(1.0);
  EXPECT_EQ(again.Sp(), 3);
}

TEST_F(StaminaWorld, OfflineGrowthCountsWholeIntervalsSinceTheLastQuit) {
  struct Case {
    const char* what;
    std::optional<int> quitSecondsFromNow;  ///< none: never quit
    int stored;
    int expected;
    bool timer;
  };
  // Stamps are whole seconds of the real clock: each is taken right before its meter starts, and
  // "none yet" stays two seconds short of a step, so a second ticking over in between changes nothing.
  const Case cases[] = {
      {"600 s ago: 5 steps", -600, 2, 7, true},
      {"118 s ago: none yet", -118, 2, 2, true},
      {"a clock set back: no growth, no loss", +600, 2, 2, true},
      {"never quit: no growth and no timer", std::nullopt, 2, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store->RemoveAll();
    store->SetInt("Game.SP", c.stored);
    if (c.quitSecondsFromNow) store->SetString("Game.SPLastOffTime", SecondsFromNow(*c.quitSecondsFromNow));
    GameSPComponent& m = Meter(10, /*autoGrow=*/true, /*offlineGrow=*/true);
    EXPECT_EQ(m.Sp(), c.expected);
    EXPECT_EQ(m.AutoState() == State::Start, c.timer);
    world.Destroy(m.GetObject());
    world.Step(0.25);
  }
}

TEST_F(StaminaWorld, PauseSavesAndQuitNotesTheTime) {
  GameSPComponent& m = Meter(5, /*autoGrow=*/true, /*offlineGrow=*/true);
  m.SetSp(1);
  world.NotifyAppPause(false);  // a resume saves nothing
  EXPECT_FALSE(store->Has("Game.SP"));
  world.NotifyAppPause(true);
  EXPECT_EQ(store->GetInt("Game.SP"), 1);
  EXPECT_EQ(store->GetString("Game.SPLastOffTime", "none"), "");  // taken only at quit
  world.NotifyAppQuit();
  const int64_t quitAt = std::stoll(store->GetString("Game.SPLastOffTime"));
  EXPECT_NEAR(static_cast<double>(quitAt), static_cast<double>(Kestrel::Utils::DateUtil::GetTimeStamp(true)), 2.0);
}

}  // namespace
