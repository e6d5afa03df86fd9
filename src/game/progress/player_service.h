#pragma once
// PlayerService: the player's progress and the per-run flags and counters shared by the knife,
// the blade and the HUD. The saved user record (current level and coins) lives in the settings
// store under "UserData" and every change is stored at once; the slice-sound rows are kept for
// the blade's lookups. It also asks for the level-end interstitial ads and marks the level
// analytics points (trace lines; no analytics service is attached). The per-run members are
// never saved.

#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "game/frame/json_setting_helper.h"
#include "game/level/dr_carvex_sound_info.h"
#include "game/progress/singleton.h"

class PlayerService : public Singleton<PlayerService> {
 public:
  /// The saved record is outside input (an old version, a hand-edited or damaged store): it is
  /// clamped to these on read, and additions saturate at them. No player gets near either: the
  /// game has 30 levels (later ones repeat their layout) and pays a few hundred coins a level.
  static constexpr int kMaxLevel = 1000000;
  static constexpr int kMaxCoins = 999999999;
  /// `value` + `add`, held to [`low`, `high`] without overflowing.
  static int SaturatingAdd(int value, int add, int low, int high);

  /// The saved user record, stored as {"CurrentLevel":3,"CoinNum":250}.
  class GMUserData {
   public:
    GMUserData() = default;

    /// The level the player is on, counting from 1.
    int CurrentLevel() const { return currentLevel; }
    void SetCurrentLevel(int v) { currentLevel = v; }
    /// Coins owned.
    int CoinNum() const { return coinNum; }
    void SetCoinNum(int v) { coinNum = v; }

   private:
    int currentLevel = 0;
    int coinNum = 0;

   public:
    static constexpr auto kJsonMembers =
        std::make_tuple(Kestrel::JsonMember("CurrentLevel", &GMUserData::currentLevel),
                        Kestrel::JsonMember("CoinNum", &GMUserData::coinNum));
  };

  /// Settings key of the saved user record.
  static constexpr std::string_view kUserDataKey = "UserData";
  /// Sound played for a sound id without a row.
  static constexpr std::string_view kDefaultSoundName = "Earth Punch 1";

  // --- Saved progress ------------------------------------------------------------------------

  /// The saved user record. Valid after InitData; before, a zero record (logged once).
  GMUserData& UserData();
  /// True once InitData has loaded or made the record.
  bool HasUserData() const { return hasUserData; }
  /// True once after InitData found the stored record unreadable and started afresh (the text is
  /// kept under "UserData.damaged"): the HUD tells the player, once.
  bool TakeDamagedRecordNotice() { return std::exchange(damagedRecordNotice, false); }
  /// The tip the HUD shows then (a key of the string tables).
  static constexpr const char* kDamagedRecordTip = "tip.progress_reset";

  /// Every row of the "CarvexSoundInfo" table, in table order; filled by InitData.
  std::vector<Kestrel::DRCarvexSoundInfo> DRCarvexSoundInfo;

  /// Loads the stored user record, or stores a fresh one (level 1, 0 coins) on the first run;
  /// then initialises the skin collection and takes the slice-sound rows. Reads the settings
  /// store and the data tables of GameEntry. Once, at preload, after the tables have loaded.
  void InitData();

  /// The sound name of the first row whose Id is `id`; "Earth Punch 1" when none is. The text
  /// stays valid until the next InitData.
  const std::string& GetDRCarvexSoundInfo(int id) const;

  /// Sets the current level and stores the record (the value is not checked).
  void SetCurrentLevel(int level);
  /// Sets the coin count and stores the record (the value is not checked).
  void SetCoinNum(int num);

  /// The win form's continue, after the next level is laid out: logs, marks the level-won point
  /// and asks for the interstitial "全屏展示胜利".
  void PrintFinshLevelAndShowAD();
  /// The lose form's restart, after the level is laid out again: logs and asks for the
  /// interstitial "全屏展示失败".
  void ShowFullVideoAFail();
  /// Analytics points with the parameter "Level" = CurrentLevel (trace lines "analytics").
  void PrintBeginLevelPoint();
  void PrintWinLevelPoint();
  void PrintLostLevelPoint();

  // --- Per-run members -----------------------------------------------------------------------

  /// Targets cut since the last jump tap.
  int TempCutNumAdd() const { return tempCutNumAdd; }
  void SetTempCutNumAdd(int v) { tempCutNumAdd = v; }
  /// Vibration on; every start begins with it on.
  bool IsShaking() const { return isShaking; }
  void SetIsShaking(bool v) { isShaking = v; }
  /// The knife is within reach of the finish table: slices pay coins instead of combo points.
  bool IsFinishKnifeTargetAddNum() const { return isFinishKnifeTargetAddNum; }
  void SetIsFinishKnifeTargetAddNum(bool v) { isFinishKnifeTargetAddNum = v; }
  /// Coins collected on the finish table in this run.
  int FinshTableGetCoinNum() const { return finshTableGetCoinNum; }
  void SetFinshTableGetCoinNum(int v) { finshTableGetCoinNum = v; }

  /// Called on every jump tap.
  void ResetTempCutNumAdd() { tempCutNumAdd = 0; }

  /// Storage key name of the rate-the-game flag.
  std::string IsGradeFlag = "Save_IsGradeFlag";
  /// The current jump has cut a target marked first / last of a perfect-combo row.
  bool IsPerfectComboFirst = false;
  bool IsPerfectComboLast = false;

  /// Puts every per-run member back to the value a newly made service has (tests, a fresh run).
  void ResetRunState();

 private:
  friend class Singleton<PlayerService>;
  PlayerService() = default;

  /// Stores `userData` under "UserData" (no flush: every set is committed by the store).
  void SaveUserData();
  /// Writes one analytics trace line.
  void MarkLevelPoint(std::string_view point);

  GMUserData userData;
  /// The coins of the record as last stored: callers may change `userData` before they save it,
  /// so the trace's "from" comes from here.
  int storedCoinNum = 0;
  bool hasUserData = false;
  bool toldNoUserData = false;
  bool damagedRecordNotice = false;

  int tempCutNumAdd = 0;
  bool isShaking = true;
  bool isFinishKnifeTargetAddNum = false;
  int finshTableGetCoinNum = 0;
};
