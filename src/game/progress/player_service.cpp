/*
 * Keeps the player's saved level and coins, the flags of the current run and the list of slice
 * sounds. InitData must run first: it loads or creates the record, corrects it and copies the
 * sound table, while the setters refuse to store anything until it has run. Each accepted change
 * is clamped to its range and written straight to the settings store through SaveUserData. The
 * level point and interstitial methods only read the level, to report it.
 */
#include "game/progress/player_service.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "framework/datatable/data_table_manager.h"
#include "framework/setting/setting_manager.h"
#include "game/frame/game_entry.h"
#include "game/progress/player_skin_date.h"
#include "game/progress/stored_record.h"
#include "game/services/ad_manager.h"

// Callers get a reference to the live record, so a change made through it reaches the store only
// with the next SaveUserData. An early read is reported once, not on each call.
PlayerService::GMUserData& PlayerService::UserData() {
  if (!hasUserData && !toldNoUserData) {
    toldNoUserData = true;
    carvex::Log::Error("PlayerService: UserData read before InitData; it reads as level 0, 0 coins");
  }
  return userData;
}

void PlayerService::InitData() {
  carvex::SettingManager* setting = Kestrel::GameEntry::Setting();
  if (!setting)
    carvex::Log::Error("PlayerService: no settings store; progress made in this run is not saved");

  bool damaged = false;
  std::optional<GMUserData> stored =
      setting ? Kestrel::StoredRecord::Load<GMUserData>(*setting, kUserDataKey, &damaged) : std::nullopt;
  damagedRecordNotice = damaged;
  // Set even when nothing could be loaded or there is no store, so the setters work on the fresh
  // record for the rest of the run.
  hasUserData = true;
  if (stored) {
    userData = *stored;
    storedCoinNum = userData.CoinNum();
    // Out of range: play on from the nearest sound value, say so, and keep the correction.
    const int level = std::clamp(userData.CurrentLevel(), 1, kMaxLevel);
    const int coins = std::clamp(userData.CoinNum(), 0, kMaxCoins);
    // One bad value is enough to rewrite the record: level 0 with 50 coins becomes level 1 and
    // keeps its 50 coins.
    if (level != userData.CurrentLevel() || coins != userData.CoinNum()) {
      carvex::Log::Warning(carvex::Str("PlayerService: the saved record (level ", userData.CurrentLevel(), ", ",
                                       userData.CoinNum(), " coins) is out of range; corrected to level ", level,
                                       ", ", coins, " coins"));
      userData.SetCurrentLevel(level);
      userData.SetCoinNum(coins);
      SaveUserData();
    }
  } else {
    // First run (or the stored record was unreadable): level 1, then the coins, each stored.
    userData = GMUserData();
    userData.SetCurrentLevel(1);
    SaveUserData();
    userData.SetCoinNum(0);
    SaveUserData();
  }

  PlayerSkinDate::Instance().InitData();

  // Emptied first so that a second InitData does not double the rows, and so that a missing table
  // leaves no old sounds behind.
  DRCarvexSoundInfo.clear();
  const carvex::DataTableManager* dataTable = Kestrel::GameEntry::DataTable();
  const auto* table = dataTable ? dataTable->GetDataTable<Kestrel::DRCarvexSoundInfo>() : nullptr;
  if (!table) {
    carvex::Log::Warning(carvex::Str("PlayerService: no \"CarvexSoundInfo\" table; every cut plays \"",
                                     kDefaultSoundName, "\""));
    return;
  }
  DRCarvexSoundInfo.reserve(static_cast<size_t>(table->Count()));
  // Rows are copied, so later lookups do not go back to the table.
  for (const Kestrel::DRCarvexSoundInfo* row : table->GetAllDataRows()) DRCarvexSoundInfo.push_back(*row);
}

// The first row with the id wins, and an unknown id gets the default sound name. The result refers
// to a string inside the list or to the static default; one from the list must not be kept across
// another InitData, which rebuilds the list.
const std::string& PlayerService::GetDRCarvexSoundInfo(int id) const {
  static const std::string kDefault(kDefaultSoundName);
  for (const Kestrel::DRCarvexSoundInfo& row : DRCarvexSoundInfo)
    if (row.Id() == id) return row.SoundName();
  return kDefault;
}

int PlayerService::SaturatingAdd(int value, int add, int low, int high) {
  // The sum is made in 64 bits, so it cannot overflow before it is clamped: 2000000000 +
  // 2000000000 gives 4000000000, which then comes down to `high`. `low` must not exceed `high`.
  return static_cast<int>(std::clamp<int64_t>(int64_t{value} + add, low, high));
}

void PlayerService::SetCurrentLevel(int level) {
  if (!hasUserData) {
    carvex::Log::Error(carvex::Str("PlayerService: SetCurrentLevel(", level, ") before InitData; not stored"));
    return;
  }
  if (level < 1 || level > kMaxLevel) {
    carvex::Log::Warning(carvex::Str("PlayerService: level ", level, " is out of range; ",
                                     std::clamp(level, 1, kMaxLevel), " is stored"));
    level = std::clamp(level, 1, kMaxLevel);
  }
  userData.SetCurrentLevel(level);
  SaveUserData();
}

void PlayerService::SetCoinNum(int num) {
  if (!hasUserData) {
    carvex::Log::Error(carvex::Str("PlayerService: SetCoinNum(", num, ") before InitData; not stored"));
    return;
  }
  if (num < 0 || num > kMaxCoins) {
    carvex::Log::Warning(carvex::Str("PlayerService: ", num, " coins is out of range; ",
                                     std::clamp(num, 0, kMaxCoins), " are stored"));
    num = std::clamp(num, 0, kMaxCoins);
  }
  // Taken before SaveUserData overwrites it. It holds the last saved count, so the trace stays
  // right even if the record was changed through UserData() beforehand: saved 50, new 80 gives
  // from 50 to 80.
  const int before = storedCoinNum;
  userData.SetCoinNum(num);
  SaveUserData();
  if (carvex::Trace::Enabled()) carvex::Trace::Emit("coins", {{"from", before}, {"to", num}});
}

void PlayerService::SaveUserData() {
  // Updated even without a settings store, so the next coin trace still starts from the right
  // count.
  storedCoinNum = userData.CoinNum();
  if (carvex::SettingManager* setting = Kestrel::GameEntry::Setting())
    Kestrel::StoredRecord::Save(*setting, kUserDataKey, userData);
}

namespace {

void ShowInterstitial(std::string_view placement) {
  if (AdManager* ad = Kestrel::GameEntry::Ad()) {
    ad->ShowAd(AdManager::AdsType::AT_Interstitial, placement);
  } else {
    carvex::Log::Warning(carvex::Str("PlayerService: no AdManager; interstitial \"", placement, "\" not requested"));
  }
}

}  // namespace

void PlayerService::PrintFinshLevelAndShowAD() {
  carvex::Log::Info(carvex::Str("完成关卡UserData.CurrentLevel:", UserData().CurrentLevel()));
  PrintWinLevelPoint();
  carvex::Log::Info(carvex::Str("全屏展示胜利：", UserData().CurrentLevel()));
  ShowInterstitial("全屏展示胜利");
}

void PlayerService::ShowFullVideoAFail() {
  carvex::Log::Info(carvex::Str("全屏展示失败：", UserData().CurrentLevel()));
  ShowInterstitial("全屏展示失败");
}

void PlayerService::PrintBeginLevelPoint() { MarkLevelPoint("level_begin"); }
void PlayerService::PrintWinLevelPoint() { MarkLevelPoint("level_win"); }
void PlayerService::PrintLostLevelPoint() { MarkLevelPoint("level_lost"); }

void PlayerService::MarkLevelPoint(std::string_view point) {
  // Read outside the trace check, so a call before InitData is reported even with tracing off.
  const int level = UserData().CurrentLevel();
  if (carvex::Trace::Enabled())
    carvex::Trace::Emit("analytics", {{"point", std::string(point)}, {"Level", std::to_string(level)}});
}

void PlayerService::ResetRunState() {
  // The values a new service starts with, taken from one: they are written down only once.
  const PlayerService fresh;
  // Only run values are reset; the record, the last saved coin count and the sound list stay. A
  // new run value needs its own line here, or it carries over into the next run.
  tempCutNumAdd = fresh.tempCutNumAdd;
  isShaking = fresh.isShaking;
  IsGradeFlag = fresh.IsGradeFlag;
  IsPerfectComboFirst = fresh.IsPerfectComboFirst;
  IsPerfectComboLast = fresh.IsPerfectComboLast;
  isFinishKnifeTargetAddNum = fresh.isFinishKnifeTargetAddNum;
  finshTableGetCoinNum = fresh.finshTableGetCoinNum;
}
