#pragma once
// PlayerService: the player's progress and the per-run flags and counters shared by the knife,
// the blade and the HUD. The per-run members below are never saved.

#include <string>

#include "game/progress/singleton.h"

class PlayerService : public Singleton<PlayerService> {
 public:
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

  /// Puts every per-run member back to its starting value (tests, a fresh run).
  void ResetRunState();

 private:
  friend class Singleton<PlayerService>;
  PlayerService() = default;

  int tempCutNumAdd = 0;
  bool isShaking = true;
  bool isFinishKnifeTargetAddNum = false;
  int finshTableGetCoinNum = 0;
};
