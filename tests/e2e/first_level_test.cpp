// Level 1 through the real executable, headless, as a first-time player meets it: it is won by a
// player who taps once per landing at any reaction time from 0.2 s to 1.5 s (the bot with a fixed
// reaction, 20 seeds each), and its hint says "tap to flip the knife" before the first tap and
// "wait until it sticks" after the first landing, until level 1 is won; then never again.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "content_run.h"
#include "engine/scene/world.h"
#include "engine/serial/json.h"
#include "framework/event/event_pool.h"
#include "framework/setting/setting_store.h"
#include "game/frame/game_entry.h"
#include "game/progress/game_events.h"
#include "game/ui/bubble_tip_popup.h"
#include "game/ui/ui_extension.h"
#include "game/ui/ui_first_level_hint.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The hint's phases in its trace lines (UIFirstLevelHint::Phase).
constexpr int kNone = 0, kTap = 1, kWaitFlying = 2, kWaitStuck = 3;

class FirstLevel : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "carvex-first-XXXXXX").string();
    work_ = mkdtemp(pattern.data());
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(work_, ignored);
  }

  /// Runs the executable headless with `args` on the data folder `data`; returns its output.
  std::string Run(const std::string& data, const std::string& args, const fs::path& trace = {}) const {
    const fs::path out = work_ / (data + ".out");
    std::string command = std::string("'") + CARVEX_EXECUTABLE + "' --headless --assets '" + CARVEX_SOURCE_DIR +
                          "' --data-dir '" + (work_ / data).string() + "' " + args;
    if (!trace.empty()) command += " --trace '" + trace.string() + "'";
    command += " > '" + out.string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  /// The hint's phases in the order it showed them.
  static std::vector<int> Phases(const fs::path& trace) {
    std::vector<int> phases;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
      const carvex::Json j = carvex::Json::parse(line);
      if (j["kind"] == "first_level_hint") phases.push_back(j["phase"].get<int>());
    }
    return phases;
  }

  bool StoredFlag(const std::string& data) const {
    carvex::SettingStore store((work_ / data / carvex::SettingStore::kFileName).string());
    return store.GetBool("Tutorial.FirstLevelWon", false);
  }

  fs::path work_;
};

TEST_F(FirstLevel, OneTapPerLandingWinsAtEveryReactionTimeFromAFifthToOneAndAHalfSeconds) {
  struct Play {
    double reaction;
    int seed;
    std::future<std::string> output;
  };
  std::vector<Play> plays;
  for (double reaction : {0.2, 0.5, 1.0, 1.5})
    for (int seed = 1; seed <= 20; ++seed) plays.push_back({reaction, seed, {}});
  // Four plays at a time: each is a process of its own and takes about a second.
  for (size_t first = 0; first < plays.size(); first += 4) {
    for (size_t i = first; i < std::min(first + 4, plays.size()); ++i) {
      Play& p = plays[i];
      char args[160];
      std::snprintf(args, sizeof args,
                    "--seed %d --autoplay --autoplay-reaction %.2f --preview-level 1 --levels 1 --frames 7200",
                    p.seed, p.reaction);
      const std::string data = "r" + std::to_string(i);
      p.output = std::async(std::launch::async, [this, data, a = std::string(args)] { return Run(data, a); });
    }
    for (size_t i = first; i < std::min(first + 4, plays.size()); ++i) {
      Play& p = plays[i];
      const std::string out = p.output.get();
      EXPECT_NE(out.find("carvex: level 1 won"), std::string::npos)
          << "reaction " << p.reaction << " s, seed " << p.seed << ":\n" << out;
    }
  }
}

TEST_F(FirstLevel, TheHintTeachesUntilLevelOneIsWonAndThenNeverShowsAgain) {
  // A first run through the startup chain: the hint before the first tap, gone in the first
  // flight, "wait until it sticks" from the first landing (the hand while the knife stands).
  const fs::path first = work_ / "first.jsonl";
  const std::string out =
      Run("data", "--seed 3 --autoplay --autoplay-reaction 0.4 --levels 1 --frames 4000", first);
  ASSERT_NE(out.find("carvex: level 1 won"), std::string::npos) << out;
  const std::vector<int> phases = Phases(first);
  ASSERT_GE(phases.size(), 4u);
  EXPECT_EQ(phases[0], kTap);
  EXPECT_EQ(phases[1], kNone);
  EXPECT_EQ(phases[2], kWaitStuck);
  EXPECT_EQ(phases[3], kWaitFlying);
  EXPECT_EQ(phases.back(), kNone);
  EXPECT_TRUE(StoredFlag("data"));

  // Level 1 again on the same data (as after a reinstall of the level record): no hint at all.
  {
    carvex::SettingStore store((work_ / "data" / carvex::SettingStore::kFileName).string());
    store.SetString("UserData", R"({"CurrentLevel":1,"CoinNum":0})");
    store.Save();
  }
  const fs::path again = work_ / "again.jsonl";
  Run("data", "--frames 120", again);
  EXPECT_TRUE(Phases(again).empty());

  // Lost or left before winning, level 1 shows the hint again on the next start.
  const fs::path lost = work_ / "lost.jsonl";
  Run("fresh", "--frames 120", lost);
  EXPECT_EQ(Phases(lost), std::vector<int>{kTap});
  EXPECT_FALSE(StoredFlag("fresh"));
}

TEST(FirstLevelHint, StepsAsideWhileATipStandsWhereItIs) {
  // A tip (a progress that could not be read, a refused video) comes up where the hint stands:
  // the hint's bubble goes while the tip stands and fades, and comes back after it.
  ContentRun run({.tableTemplate = {}, .level = 1});
  ASSERT_TRUE(run.Ready());
  run.Step(3);
  UIFirstLevelHint* hint = run.GetApp().GetWorld().FindComponent<UIFirstLevelHint>();
  ASSERT_NE(hint, nullptr);
  ASSERT_EQ(hint->CurrentPhase(), UIFirstLevelHint::Phase::tap);
  ASSERT_TRUE(hint->Bubble->ActiveSelf());

  Kestrel::GameEntry::Event()->Fire(nullptr, KS::BubbleTipEventArgs::Create(std::any(std::string("tip.progress_reset"))));
  run.Step(2);
  EXPECT_FALSE(hint->Bubble->ActiveSelf());
  const double tip = BubbleTipPopup::kHold + BubbleTipPopup::kFade;
  run.Step(static_cast<int>(tip / ContentRun::kFrame) - 5);
  EXPECT_FALSE(hint->Bubble->ActiveSelf());
  run.Step(5);
  EXPECT_TRUE(hint->Bubble->ActiveSelf());
  EXPECT_EQ(hint->CurrentPhase(), UIFirstLevelHint::Phase::tap);

  // The settings over the HUD hide it as well, until they close.
  Kestrel::UI::UIExtension::OpenUI(Kestrel::GameEntry::UI(), "Game/SettingForm", "Middle", false, false);
  run.Step(5);
  EXPECT_FALSE(hint->Bubble->ActiveSelf());
  auto* settings = Kestrel::UI::UIExtension::GetUIForm(Kestrel::GameEntry::UI(), "Game/SettingForm");
  ASSERT_NE(settings, nullptr);
  settings->Close(true);
  run.Step(2);
  EXPECT_TRUE(hint->Bubble->ActiveSelf());
}

}  // namespace
}  // namespace e2e
