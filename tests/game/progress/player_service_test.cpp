// PlayerService's saved user record, the slice-sound lookup and the level-end interstitials.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/trace.h"
#include "game/level/dr_carvex_sound_info.h"
#include "game/level/dr_player_skin_info.h"
#include "game/progress/player_service.h"
#include "game/progress/player_skin_date.h"
#include "progress_world.h"
#include "support/log_capture.h"

namespace {

using progress_test::ProgressWorld;
using progress_test::TempDataDir;
using Texts = std::vector<std::string>;

// The tests drive the process-wide PlayerService singleton against a ProgressWorld, which supplies
// settings, tables and a host that records ad calls, with a TempDataDir holding what is saved.
// State stays in the singleton from one test to the next, so nearly every test builds a new world
// and calls InitData before looking at anything. InitData reads or creates the user record, then
// the skin collection, and also takes the sound rows. Results are checked both in memory and as
// the exact JSON text in the store, so member order and spelling matter here.
TEST(PlayerService, FirstStartStoresLevelOneWithNoCoinsThenTheSkins) {
  TempDataDir dir;
  ProgressWorld w;
  w.Table<Kestrel::DRPlayerSkinInfo>("1\tknife_1\t0\t0\t0\n");
  PlayerService& p = PlayerService::Instance();
  p.InitData();
  EXPECT_EQ(w.Stored("UserData"), R"({"CurrentLevel":1,"CoinNum":0})");
  EXPECT_EQ(p.UserData().CurrentLevel(), 1);
  EXPECT_EQ(p.UserData().CoinNum(), 0);
  EXPECT_TRUE(w.setting->Has("PlayerSkinData")) << "the skin collection follows the user record";
  EXPECT_EQ(PlayerSkinDate::Instance().GetSkinData().size(), 1u);
}

TEST(PlayerService, StoredRecordsLoadByNameIgnoringCaseAndOrder) {
  // The expected level and coins follow from matching names without case, filling gaps with
  // defaults and skipping unknown members. A record holding only CurrentLevel 4 therefore loads
  // with 0 coins.
  struct Case {
    const char* stored;
    int level;
    int coins;
  };
  const Case cases[] = {
      {R"({"coinnum":5,"CurrentLevel":7})", 7, 5},
      {R"({"CurrentLevel":4})", 4, 0},
      {R"({"CurrentLevel":3,"CoinNum":250,"Stamina":9})", 3, 250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Both objects are made anew for each case, so no case sees the previous one's store. Locals
    // are destroyed in reverse order, so the world goes before the directory it was built after.
    TempDataDir dir;
    ProgressWorld w;
    w.setting->SetString("UserData", c.stored);
    PlayerService& p = PlayerService::Instance();
    p.InitData();
    EXPECT_EQ(p.UserData().CurrentLevel(), c.level);
    EXPECT_EQ(p.UserData().CoinNum(), c.coins);
    EXPECT_EQ(w.Stored("UserData"), c.stored) << "loading stores nothing";
    // The next change writes the whole record back in its own form.
    p.SetCoinNum(p.UserData().CoinNum() + 1);
    // For the first case, level 7 with 5 coins becomes {"CurrentLevel":7,"CoinNum":6}: names
    // regain their own case, the order is fixed, and an unknown member such as Stamina is dropped.
    EXPECT_EQ(w.Stored("UserData"), "{\"CurrentLevel\":" + std::to_string(c.level) +
                                          ",\"CoinNum\":" + std::to_string(c.coins + 1) + "}");
  }
}

// A saved record out of range (an old version, a hand-edited or damaged store) is clamped on
// read, the correction logged and stored; additions saturate instead of overflowing.
TEST(PlayerService, SavedRecordsOutOfRangeAreClampedOnReadAndAdditionsSaturate) {
  struct Case {
    const char* stored;
    int level;
    int coins;
  };
  // A missing member takes its default before the range check, so a record holding only CoinNum
  // -20 ends at level 1 with 0 coins. Valid members are left alone, as the 10 coins beside level
  // -5 show.
  const Case cases[] = {
      {R"({"CoinNum":-20})", 1, 0},
      {R"({"CurrentLevel":-5,"CoinNum":10})", 1, 10},
      {R"({"CurrentLevel":2147483647,"CoinNum":2147483640})", PlayerService::kMaxLevel, PlayerService::kMaxCoins},
      {R"({"CurrentLevel":0,"CoinNum":-2147483648})", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    TempDataDir dir;
    ProgressWorld w;
    w.setting->SetString("UserData", c.stored);
    PlayerService& p = PlayerService::Instance();
    // The capture has to exist before InitData, because the correction is logged during the load.
    carvex::testing::LogCapture log;
    p.InitData();
    EXPECT_EQ(p.UserData().CurrentLevel(), c.level);
    EXPECT_EQ(p.UserData().CoinNum(), c.coins);
    // One message covers the whole record, even when level and coins are both corrected.
    EXPECT_EQ(log.Count("is out of range; corrected to level " + std::to_string(c.level)), 1);
    EXPECT_EQ(w.Stored("UserData"), "{\"CurrentLevel\":" + std::to_string(c.level) +
                                          ",\"CoinNum\":" + std::to_string(c.coins) + "}");
  }
  EXPECT_EQ(PlayerService::SaturatingAdd(PlayerService::kMaxCoins - 5, 10, 0, PlayerService::kMaxCoins),
            PlayerService::kMaxCoins);
  // In a 32-bit int 2147483647 + 1 would overflow, so the sum must be bounded without wrapping to
  // a negative value, which would land on the lower limit 1 instead of kMaxLevel.
  EXPECT_EQ(PlayerService::SaturatingAdd(2147483647, 1, 1, PlayerService::kMaxLevel), PlayerService::kMaxLevel);
  // The lower limit holds as well: 3 - 10 is -7, which becomes 0.
  EXPECT_EQ(PlayerService::SaturatingAdd(3, -10, 0, PlayerService::kMaxCoins), 0);
  EXPECT_EQ(PlayerService::SaturatingAdd(40, 25, 0, PlayerService::kMaxCoins), 65);
}

TEST(PlayerService, ChangesAreStoredAtOnceAndSurviveARestart) {
  // The directory is declared outside the inner block so that it outlives the first world and
  // hands its saved data to the second.
  TempDataDir dir;
  {
    ProgressWorld w;
    PlayerService::Instance().InitData();
    PlayerService::Instance().SetCurrentLevel(3);
    std::vector<std::string> trace;
    carvex::Trace::SetWriter([&](const std::string& line) { trace.push_back(line); });
    // Changing the record directly neither stores nor traces anything. The SetCoinNum call on the
    // service then does both, so the trace shows one step from 0 to 250 and no 200.
    PlayerService::Instance().UserData().SetCoinNum(200);  // the win form adds directly, then saves
    PlayerService::Instance().SetCoinNum(PlayerService::Instance().UserData().CoinNum() + 50);
    // The writer holds a reference to the local trace vector, so it is removed before that vector
    // goes out of scope.
    carvex::Trace::SetWriter({});
    EXPECT_EQ(w.Stored("UserData"), R"({"CurrentLevel":3,"CoinNum":250})");
    // The trace tells the change from what was stored, not from the record already changed.
    ASSERT_EQ(trace.size(), 1u);
    EXPECT_NE(trace[0].find(R"("kind":"coins","from":0,"to":250)"), std::string::npos) << trace[0];
  }
  ProgressWorld again;
  PlayerService::Instance().InitData();
  EXPECT_EQ(PlayerService::Instance().UserData().CurrentLevel(), 3);
  EXPECT_EQ(PlayerService::Instance().UserData().CoinNum(), 250);
}

TEST(PlayerService, SoundLookupTakesTheFirstMatchingRowOrEarthPunch) {
  PlayerService& p = PlayerService::Instance();
  // Rows left in the singleton by an earlier InitData would otherwise take part in the lookup.
  p.DRCarvexSoundInfo.clear();
  // Two rows share id 4, so "Knife Cut 1" proves that the earlier one wins. No row has id 3 or 0,
  // which gives the default sound.
  for (const char* line : {"4\tWood\tw\tKnife Cut 1", "2\tMelon\tm\tSplash", "4\tWood 2\tw2\tKnife Cut 2"}) {
    Kestrel::DRCarvexSoundInfo& row = p.DRCarvexSoundInfo.emplace_back();
    ASSERT_TRUE(row.ParseDataRow(std::string_view(line), {}));
  }
  EXPECT_EQ(p.GetDRCarvexSoundInfo(4), "Knife Cut 1");
  EXPECT_EQ(p.GetDRCarvexSoundInfo(2), "Splash");
  EXPECT_EQ(p.GetDRCarvexSoundInfo(3), "Earth Punch 1");
  EXPECT_EQ(p.GetDRCarvexSoundInfo(0), "Earth Punch 1");
}

TEST(PlayerService, InitDataTakesTheSoundRowsInTableOrder) {
  TempDataDir dir;
  ProgressWorld w;
  // The ids run 7 then 1, so finding 7 at index 0 shows that the rows are not sorted by id.
  w.Table<Kestrel::DRCarvexSoundInfo>("7\tGlass\tg\tGlass Break\n1\tRock\tr\tStone Hit\n");
  PlayerService& p = PlayerService::Instance();
  p.InitData();
  ASSERT_EQ(p.DRCarvexSoundInfo.size(), 2u);
  EXPECT_EQ(p.DRCarvexSoundInfo[0].Id(), 7);
  EXPECT_EQ(p.GetDRCarvexSoundInfo(1), "Stone Hit");

  // This world is created while the first still exists, and InitData must use the newer one. Rows
  // from the earlier load have to be cleared, or id 7 would still find "Glass Break".
  ProgressWorld noTables;
  carvex::testing::LogCapture log;
  p.InitData();  // a manager without the table
  EXPECT_TRUE(p.DRCarvexSoundInfo.empty());
  EXPECT_EQ(p.GetDRCarvexSoundInfo(7), "Earth Punch 1");
  EXPECT_EQ(log.Count("no \"CarvexSoundInfo\" table"), 1);
}

TEST(PlayerService, EachLevelEndAsksForExactlyOneInterstitial) {
  TempDataDir dir;
  ProgressWorld w;
  PlayerService& p = PlayerService::Instance();
  p.InitData();
  p.SetCurrentLevel(5);
  Texts trace;
  carvex::Trace::SetWriter([&](const std::string& line) { trace.push_back(line); });
  carvex::testing::LogCapture log;

  // Host calls recorded so far are dropped before each step, so comparing the whole list proves
  // that the step made exactly one request.
  w.host.Clear();
  p.PrintFinshLevelAndShowAD();
  EXPECT_EQ(w.host.CallTexts(), Texts{R"(showAd(3, "全屏展示胜利", 0, 0))"});
  EXPECT_EQ(log.Count("完成关卡UserData.CurrentLevel:5"), 1);
  EXPECT_EQ(log.Count("全屏展示胜利：5"), 1);

  w.host.Clear();
  p.ShowFullVideoAFail();
  EXPECT_EQ(w.host.CallTexts(), Texts{R"(showAd(3, "全屏展示失败", 0, 0))"});
  EXPECT_EQ(log.Count("全屏展示失败：5"), 1);

  w.host.Clear();
  p.PrintBeginLevelPoint();
  p.PrintLostLevelPoint();
  EXPECT_TRUE(w.host.Calls().empty()) << "analytics points ask for no ad";
  carvex::Trace::SetWriter({});

  Texts points;
  // Each line is cut from "point" onwards, so whatever precedes it does not affect the comparison.
  // An analytics line without that member would make substr throw.
  for (const std::string& line : trace)
    if (line.find(R"("kind":"analytics")") != std::string::npos) points.push_back(line.substr(line.find("\"point\"")));
  // The points appear in call order, and the fail interstitial shown between the win and the begin
  // adds none.
  EXPECT_EQ(points, (Texts{R"("point":"level_win","Level":"5"})", R"("point":"level_begin","Level":"5"})",
                           R"("point":"level_lost","Level":"5"})"}));
  EXPECT_EQ(w.ads->CallBackCount(), 0u) << "interstitials wait for no result";
}

TEST(PlayerService, ADamagedStoredRecordIsKeptAsideAndStartsFresh) {
  struct Case {
    const char* key;
    const char* damaged;
    const char* fresh;
  };
  // Unlike a readable number out of range, these records are rejected whole: cut-off text, a
  // string for a number, a value too big for a 32-bit int, or the wrong JSON kind. Nothing is
  // salvaged, so the 2 coins beside level "three" are lost. A 0 for the boolean IsLock counts as
  // damage too.
  const Case cases[] = {
      {"UserData", R"({"CurrentLevel":)", R"({"CurrentLevel":1,"CoinNum":0})"},
      {"UserData", R"({"CurrentLevel":"three","CoinNum":2})", R"({"CurrentLevel":1,"CoinNum":0})"},
      {"UserData", R"({"CurrentLevel":99999999999})", R"({"CurrentLevel":1,"CoinNum":0})"},
      {"UserData", "[1,2]", R"({"CurrentLevel":1,"CoinNum":0})"},
      {"PlayerSkinData", R"({"SkinItemDateList":[{"ID":1,"IsLock":0}],"SkinEquippedID":1})",
       R"({"SkinItemDateList":[{"ID":1,"ProgressNum":0,"CoinPay":0,"PictureStr":"knife_1","IsLock":false,"LockType":0}],"SkinEquippedID":1})"},
      {"PlayerSkinData", "null",
       R"({"SkinItemDateList":[{"ID":1,"ProgressNum":0,"CoinPay":0,"PictureStr":"knife_1","IsLock":false,"LockType":0}],"SkinEquippedID":1})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damaged);
    TempDataDir dir;
    ProgressWorld w;
    // The table row is what a fresh skin collection is rebuilt from.
    w.Table<Kestrel::DRPlayerSkinInfo>("1\tknife_1\t0\t0\t0\n");
    w.setting->SetString(c.key, c.damaged);
    carvex::testing::LogCapture log;
    PlayerService::Instance().InitData();
    const std::string backup = std::string(c.key) + ".damaged";
    // The backup keeps the damaged text exactly as it was, while the original key receives the
    // fresh record.
    EXPECT_EQ(w.Stored(backup), c.damaged);
    EXPECT_EQ(log.Count("saved record \"" + std::string(c.key) + "\" cannot be read"), 1);
    EXPECT_EQ(log.Count(backup), 1);
    EXPECT_EQ(w.Stored(c.key), c.fresh);
  }
}

}  // namespace
