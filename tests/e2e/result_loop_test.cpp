// The game's loop through the real executable, headless, played by a script of taps at screen
// positions, as a player would: win level 1 and take the reward (five-fold after a video, or the
// plain one when the video fails), go on to level 2, open the shop, buy a knife (watching a video for
// coins when short) and equip it; start the program again on the same data folder and find the
// coins, the level and the knife kept. And lose a level with gaps on the death ground and restart it.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/serial/json.h"
#include "framework/setting/setting_store.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Screen positions (fractions of the window from the bottom-left) of what the player taps: the
// centres of the buttons in their templates on the 1080 x 1920 canvas.
constexpr const char* kJump = "0.5 0.35";
constexpr const char* kWinVideo = "0.5 0.2839";     // WinForm  Panel/Next/BtnFive
constexpr const char* kWinPlain = "0.5 0.1354";     // WinForm  Panel/Next/BtnPlain
constexpr const char* kLoseRestart = "0.5 0.4375";  // LoseForm Panel/BtnRestart
constexpr const char* kHudShop = "0.1389 0.1563";   // GameForm ObjHide/ButtonSkinForm
constexpr const char* kShopCell2 = "0.5 0.4229";    // SkinForm grid, first row, middle: skin 2
constexpr const char* kShopAction = "0.5 0.5391";   // SkinForm Actions (buy, then equip)
constexpr const char* kShopClose = "0.0926 0.9323"; // SkinForm Close
constexpr const char* kCoinAdVideo = "0.5 0.3802";  // CoinGetForm Panel/BtnADCoin
constexpr const char* kCoinAdClose = "0.85 0.6865"; // CoinGetForm Panel/BtnClose
constexpr const char* kProgressAction = "0.5 0.5651"; // SkinGetForm Panel/BtnAction
constexpr const char* kHudSettings = "0.0981 0.9448";  // GameForm TopBand/SettingButton
constexpr const char* kSettingVoice = "0.6574 0.5312"; // SettingForm Panel/BtnVoice
constexpr const char* kSettingShake = "0.3426 0.5312"; // SettingForm Panel/BtnShake
constexpr const char* kSettingClose = "0.8222 0.6656"; // SettingForm Panel/BtnClose

// Level 1 is built 0.18 s into the run; these taps (game seconds, the bot's at full skill) win it at
// 17.25 s with two finish coins.
const std::vector<double> kWinLevelOne = {0.191667, 0.408333, 1.808333, 3.091667, 4.291667,
                                          5.658333, 6.858333, 8.241667, 9.575,    10.841667,
                                          11.558333, 12.075,  13.025,   14.908333, 15.691667};
// Level 4, the first with gaps between its tables: eight quick taps from 0.5 s throw the knife
// past the first table onto the death ground (at 5.8 s).
constexpr int kGapLevel = 4;
constexpr int kLoseTaps = 8;

struct Step {
  double time;
  const char* where;
};

/// A script: the winning taps of level 1 (when asked), then `steps`, in time order.
std::string Script(bool winLevelOne, const std::vector<Step>& steps) {
  std::vector<Step> all;
  if (winLevelOne)
    for (double t : kWinLevelOne) all.push_back({t, kJump});
  all.insert(all.end(), steps.begin(), steps.end());
  std::stable_sort(all.begin(), all.end(), [](const Step& a, const Step& b) { return a.time < b.time; });
  std::string out = "# the result loop, tapped at screen positions\n";
  char line[64];
  for (const Step& step : all) {
    std::snprintf(line, sizeof line, "%.4f tap %s\n", step.time, step.where);
    out += line;
  }
  return out;
}

/// The loss on the gap level: quick taps, then the lose form's restart once it is up.
std::vector<Step> LoseAndRestart() {
  std::vector<Step> steps;
  for (int i = 0; i < kLoseTaps; ++i) steps.push_back({0.5 + i * 0.4, kJump});
  steps.push_back({6.5, kLoseRestart});
  return steps;
}

class ResultLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "carvex-loop-XXXXXX").string();
    work_ = mkdtemp(pattern.data());
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(work_, ignored);
  }

  /// Runs the executable headless for `seconds` of game time; returns its trace lines.
  std::vector<carvex::Json> Run(const std::string& ads, double seconds, const std::string& script = {}) {
    const fs::path trace = work_ / ("trace" + std::to_string(runs_) + ".jsonl");
    std::string command = std::string("'") + CARVEX_EXECUTABLE + "' --headless --assets '" + CARVEX_SOURCE_DIR +
                          "' --data-dir '" + (work_ / "data").string() + "' --ads " + ads + " --trace '" +
                          trace.string() + "' --frames " + std::to_string(static_cast<int>(seconds * 60));
    if (!script.empty()) {
      const fs::path file = work_ / ("taps" + std::to_string(runs_) + ".txt");
      std::ofstream(file) << script;
      command += " --script '" + file.string() + "'";
    }
    command += " > '" + (work_ / ("out" + std::to_string(runs_) + ".txt")).string() + "' 2>&1";
    ++runs_;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<carvex::Json> lines;
    std::ifstream in(trace);
    for (std::string l; std::getline(in, l);) lines.push_back(carvex::Json::parse(l));
    return lines;
  }

  static std::vector<carvex::Json> Of(const std::vector<carvex::Json>& lines, const std::string& kind) {
    std::vector<carvex::Json> out;
    for (const carvex::Json& l : lines)
      if (l["kind"] == kind) out.push_back(l);
    return out;
  }
  static int Count(const std::vector<carvex::Json>& lines, const std::string& kind, const std::string& key,
                   const carvex::Json& value) {
    int n = 0;
    for (const carvex::Json& l : Of(lines, kind)) n += l.contains(key) && l[key] == value;
    return n;
  }
  /// The forms still open at the end of a run, by asset path.
  static std::vector<std::string> OpenForms(const std::vector<carvex::Json>& lines) {
    std::vector<std::string> open;
    for (const carvex::Json& l : Of(lines, "form")) {
      const std::string form = l["form"];
      if (l["event"] == "open") open.push_back(form);
      if (l["event"] == "close") {
        auto it = std::find(open.begin(), open.end(), form);
        if (it != open.end()) open.erase(it);
      }
    }
    return open;
  }

  /// Puts the player on `level` with `coins`, as a saved record from an earlier run would.
  void StoreProgress(int level, int coins) {
    carvex::SettingStore store((work_ / "data" / carvex::SettingStore::kFileName).string());
    store.SetString("UserData", "{\"CurrentLevel\":" + std::to_string(level) + ",\"CoinNum\":" +
                                    std::to_string(coins) + "}");
    store.Save();
  }

  carvex::Json Stored(const std::string& key) {
    carvex::SettingStore store((work_ / "data" / carvex::SettingStore::kFileName).string());
    return carvex::Json::parse(store.GetString(key, "null"));
  }
  /// A stored flag; nothing when the key is not there.
  std::optional<bool> StoredFlag(const std::string& key) {
    carvex::SettingStore store((work_ / "data" / carvex::SettingStore::kFileName).string());
    if (!store.Has(key)) return std::nullopt;
    return store.GetBool(key);
  }

  fs::path work_;
  int runs_ = 0;
};

bool IsPopupOrHud(const std::string& form) {
  for (const char* kept : {"Game/GameForm", "Game/CoinForm", "Popup/BubbleTipPopup"})
    if (form.find(kept) != std::string::npos) return true;
  return false;
}

TEST_F(ResultLoop, VideosPayFiveFoldAndCoinsThenEverythingIsKeptAcrossARestart) {
  const std::vector<carvex::Json> play = Run("success", 28.5, Script(true, {
      {19.8, kWinVideo},      // next buttons are up 2 s after the win (17.25 s)
      {23.0, kHudShop},       // after the interstitial of going on (20.3 s to 22.3 s)
      {23.6, kShopCell2},
      {24.0, kShopAction},    // 50 coins: too few for 100, the coin-video form opens
      {24.6, kCoinAdVideo},   // +200
      {26.0, kShopAction},    // buys skin 2
      {26.5, kShopAction},    // equips it
      {27.0, kShopClose},
  }));
  // Level 1: two finish coins, 10 plain, 50 after the video; one interstitial on going on.
  const auto builds = Of(play, "level_built");
  ASSERT_EQ(builds.size(), 2u);
  EXPECT_EQ(builds[0]["level"], 1);
  EXPECT_EQ(builds[1]["level"], 2);
  EXPECT_EQ(Count(play, "ad_result", "placement", "WinForm"), 2);  // shown, then success
  EXPECT_EQ(Count(play, "ad_request", "placement", "全屏展示胜利"), 1);
  EXPECT_EQ(Count(play, "ad_request", "placement", "广告金币获取"), 1);
  for (const std::string& form : OpenForms(play)) EXPECT_TRUE(IsPopupOrHud(form)) << form << " is still open";

  EXPECT_EQ(Stored("UserData"), carvex::Json::parse(R"({"CurrentLevel":2,"CoinNum":150})"));
  const carvex::Json skins = Stored("PlayerSkinData");
  EXPECT_EQ(skins["SkinEquippedID"], 2);
  EXPECT_EQ(skins["SkinItemDateList"][1]["IsLock"], false);

  // The program again: level 2 is laid out, the counter shows 150 and skin 2 is still worn.
  const std::vector<carvex::Json> again = Run("success", 1.0);
  const auto rebuilt = Of(again, "level_built");
  ASSERT_FALSE(rebuilt.empty());
  EXPECT_EQ(rebuilt[0]["level"], 2);
  const auto counters = Of(again, "coin_counter");
  ASSERT_FALSE(counters.empty());
  EXPECT_EQ(counters.back()["coins"], 150);
  EXPECT_EQ(Stored("PlayerSkinData")["SkinEquippedID"], 2);
}

TEST_F(ResultLoop, WithoutAnAdNetworkVideosPayAtOnceAndNothingCoversTheGame) {
  // The default host: no banner, the interstitial of going on closed at once, so the shop button
  // tapped 0.3 s after the win form's video answers.
  const std::vector<carvex::Json> play = Run("none", 21.5, Script(true, {
      {19.8, kWinVideo},
      {20.1, kHudShop},
  }));
  EXPECT_EQ(Count(play, "ad_result", "placement", "Banner"), 0);
  const auto results = Of(play, "ad_result");
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0]["placement"], "WinForm");
  EXPECT_EQ(results[0]["status"], 1);
  EXPECT_EQ(results[1]["placement"], "全屏展示胜利");
  EXPECT_EQ(results[1]["status"], 15);
  EXPECT_EQ(results[1]["frame"], Of(play, "ad_request").back()["frame"].get<int>() + 1);
  EXPECT_EQ(Count(play, "form", "form", "Assets/Project/UI/UIPrefabs/Game/SkinForm.prefab"), 1);  // opened
  EXPECT_EQ(Stored("UserData"), carvex::Json::parse(R"({"CurrentLevel":2,"CoinNum":50})"));
}

TEST_F(ResultLoop, TappingOnThroughAWinNeverStartsAVideo) {
  // A player who keeps tapping as if to play on, every 0.1 s from the win (17.25 s) for 4 s, so
  // also as the next buttons come up (19.25 s), where taps of play land (the lower middle and the
  // centre of the screen), then takes the reward.
  std::vector<Step> taps;
  for (int i = 0; i <= 40; ++i) taps.push_back({17.3 + 0.1 * i, i % 2 ? "0.5 0.5" : kJump});
  taps.push_back({22.0, kWinPlain});
  const std::vector<carvex::Json> play = Run("manual", 23.0, Script(true, taps));
  EXPECT_EQ(Count(play, "ad_request", "placement", "WinForm"), 0);
  for (const carvex::Json& tap : Of(play, "tap")) EXPECT_NE(tap.value("button", ""), "BtnFive") << tap.dump();
  EXPECT_EQ(Count(play, "tap", "button", "BtnPlain"), 1);
  const auto builds = Of(play, "level_built");
  ASSERT_EQ(builds.size(), 2u);
  EXPECT_EQ(builds[1]["level"], 2);
  EXPECT_EQ(Stored("UserData"), carvex::Json::parse(R"({"CurrentLevel":2,"CoinNum":10})"));
}

TEST_F(ResultLoop, AMuteAndVibrationOffLastIntoTheNextRun) {
  const auto launch = [](const std::vector<carvex::Json>& lines) {
    for (const carvex::Json& l : Of(lines, "setting"))
      if (l.contains("launch")) return l;
    return carvex::Json();
  };
  const auto shown = [](const std::vector<carvex::Json>& lines) {
    for (const carvex::Json& l : Of(lines, "setting"))
      if (l.contains("shown")) return l;
    return carvex::Json();
  };
  // A first start: the sound and vibration on, the groups at their first volumes. The player
  // switches both off.
  const std::vector<carvex::Json> first = Run("none", 3.0, Script(false, {
      {1.0, kHudSettings}, {1.6, kSettingVoice}, {2.0, kSettingShake}, {2.4, kSettingClose}}));
  EXPECT_EQ(launch(first)["sound"], true);
  EXPECT_EQ(launch(first)["vibration"], true);
  EXPECT_EQ(launch(first)["volumes"], carvex::Json::parse(R"({"Music":0.30000001192092896,"Sound":1.0,"UISound":1.0})"));
  EXPECT_EQ(shown(first)["sound"], true);
  EXPECT_EQ(shown(first)["vibration"], true);
  EXPECT_EQ(StoredFlag("Setting.SoundOn"), false);
  EXPECT_EQ(StoredFlag("Setting.VibrationOn"), false);

  // Started again: silent from the launch on, and the form shows both off; sound on again.
  const std::vector<carvex::Json> again = Run("none", 3.0, Script(false, {
      {1.0, kHudSettings}, {1.6, kSettingVoice}, {2.4, kSettingClose}}));
  EXPECT_EQ(launch(again)["sound"], false);
  EXPECT_EQ(launch(again)["vibration"], false);
  EXPECT_EQ(launch(again)["volumes"], carvex::Json::parse(R"({"Music":0.0,"Sound":0.0,"UISound":0.0})"));
  EXPECT_EQ(shown(again)["sound"], false);
  EXPECT_EQ(shown(again)["vibration"], false);

  // And once more: the sound back at the volumes kept for the groups, vibration still off.
  const std::vector<carvex::Json> third = Run("none", 1.0);
  EXPECT_EQ(launch(third)["sound"], true);
  EXPECT_EQ(launch(third)["vibration"], false);
  EXPECT_EQ(launch(third)["volumes"], launch(first)["volumes"]);
}

TEST_F(ResultLoop, FailedVideosPayNothingAndNothingIsStuck) {
  const std::vector<carvex::Json> play = Run("fail", 28.5, Script(true, {
      {19.8, kWinVideo},      // fails: the win form stays
      {20.4, kWinPlain},      // the plain 10 coins
      {23.1, kHudShop},
      {23.7, kShopCell2},
      {24.1, kShopAction},    // 10 coins: the coin-video form opens
      {24.7, kCoinAdVideo},   // fails: it stays open
      {25.3, kCoinAdClose},
      {26.1, kShopAction},    // still too few: it opens again
      {26.7, kCoinAdClose},
      {27.3, kShopClose},
  }));
  const auto builds = Of(play, "level_built");
  ASSERT_EQ(builds.size(), 2u);
  EXPECT_EQ(builds[1]["level"], 2);
  // Every request is refused (status 6): the banner, both videos and the interstitial. Each
  // refused video tells the player so.
  EXPECT_EQ(Count(play, "ad_result", "status", 6), 4);
  EXPECT_EQ(Count(play, "tip", "text", "暂无视频，请稍后再试"), 2);
  EXPECT_EQ(Count(play, "ad_request", "placement", "广告金币获取"), 1);
  for (const std::string& form : OpenForms(play)) EXPECT_TRUE(IsPopupOrHud(form)) << form << " is still open";

  EXPECT_EQ(Stored("UserData"), carvex::Json::parse(R"({"CurrentLevel":2,"CoinNum":10})"));
  const carvex::Json skins = Stored("PlayerSkinData");
  EXPECT_EQ(skins["SkinEquippedID"], 1);
  EXPECT_EQ(skins["SkinItemDateList"][1]["IsLock"], true);

  const std::vector<carvex::Json> again = Run("fail", 1.0);
  const auto rebuilt = Of(again, "level_built");
  ASSERT_FALSE(rebuilt.empty());
  EXPECT_EQ(rebuilt[0]["level"], 2);
  EXPECT_EQ(Of(again, "coin_counter").back()["coins"], 10);
}

TEST_F(ResultLoop, AWinThatCompletesAKnifesPriceLeadsThroughTheProgressPopupToTheShopOnThatKnife) {
  Run("none", 0.5);  // a first launch, which writes the first settings
  StoreProgress(1, 95);
  const std::vector<carvex::Json> play = Run("none", 24.0, Script(true, {
      {19.8, kWinPlain},        // 10 coins: 105, the cleaver costs 100
      {21.0, kProgressAction},  // "去解锁": the shop, on the cleaver
      {22.0, kShopAction},      // buys it, as the shop always does
      {22.5, kShopAction},      // equips it
      {23.0, kShopClose},
  }));
  const auto progress = Of(play, "skin_progress");
  ASSERT_EQ(progress.size(), 1u);
  EXPECT_EQ(progress[0]["skin"], 2);
  EXPECT_EQ(progress[0]["price"], 100);
  EXPECT_EQ(progress[0]["from"], 95.0);
  EXPECT_EQ(progress[0]["to"], 100.0);
  for (const std::string& form : OpenForms(play)) EXPECT_TRUE(IsPopupOrHud(form)) << form << " is still open";
  EXPECT_EQ(Stored("UserData"), carvex::Json::parse(R"({"CurrentLevel":2,"CoinNum":5})"));
  const carvex::Json skins = Stored("PlayerSkinData");
  EXPECT_EQ(skins["SkinEquippedID"], 2);
  EXPECT_EQ(skins["SkinItemDateList"][1]["IsLock"], false);
}

TEST_F(ResultLoop, ALossOnTheDeathGroundRestartsTheLevelAndKeepsTheProgress) {
  Run("success", 0.5);  // a first launch, which writes the first settings
  for (const char* ads : {"success", "fail"}) {
    SCOPED_TRACE(ads);
    StoreProgress(kGapLevel, 40);
    const std::vector<carvex::Json> play = Run(ads, 10.0, Script(false, LoseAndRestart()));
    const auto builds = Of(play, "level_built");
    ASSERT_EQ(builds.size(), 2u);
    EXPECT_EQ(builds[0]["level"], kGapLevel);
    EXPECT_EQ(builds[1]["level"], kGapLevel);  // the restart after the loss
    EXPECT_EQ(Count(play, "knife_stick", "spot", "Ground_Death"), 1);
    EXPECT_EQ(Count(play, "form", "form", "Assets/Project/UI/UIPrefabs/Game/LoseForm.prefab"), 2);  // open, close
    EXPECT_EQ(Count(play, "ad_request", "placement", "全屏展示失败"), 1);
    for (const std::string& form : OpenForms(play)) EXPECT_TRUE(IsPopupOrHud(form)) << form << " is still open";
    // A loss pays nothing and takes nothing: the level and the coins stay.
    EXPECT_EQ(Stored("UserData"), carvex::Json::parse(R"({"CurrentLevel":4,"CoinNum":40})"));
  }
}

}  // namespace
}  // namespace e2e
