#include "game/progress/player_service.h"

void PlayerService::ResetRunState() {
  tempCutNumAdd = 0;
  isShaking = true;
  IsGradeFlag = "Save_IsGradeFlag";
  IsPerfectComboFirst = false;
  IsPerfectComboLast = false;
  isFinishKnifeTargetAddNum = false;
  finshTableGetCoinNum = 0;
}
