#include <gtest/gtest.h>

#include "game/progress/player_service.h"

namespace {

// ResetRunState takes its values from a newly made service, so this checks what the service
// starts with, whatever earlier tests of the process did to the singleton.
TEST(PlayerServiceRunState, StartsWithVibrationOnAndEverythingClear) {
  PlayerService& p = PlayerService::Instance();
  p.SetIsShaking(false);
  p.IsPerfectComboFirst = true;
  p.IsPerfectComboLast = true;
  p.SetTempCutNumAdd(2);
  p.SetFinshTableGetCoinNum(3);
  p.SetIsFinishKnifeTargetAddNum(true);
  p.IsGradeFlag = "changed";
  p.ResetRunState();
  EXPECT_TRUE(p.IsShaking());
  EXPECT_FALSE(p.IsPerfectComboFirst);
  EXPECT_FALSE(p.IsPerfectComboLast);
  EXPECT_EQ(p.TempCutNumAdd(), 0);
  EXPECT_EQ(p.FinshTableGetCoinNum(), 0);
  EXPECT_FALSE(p.IsFinishKnifeTargetAddNum());
  EXPECT_EQ(p.IsGradeFlag, "Save_IsGradeFlag");
  EXPECT_EQ(&PlayerService::Instance(), &p);
}

TEST(PlayerServiceRunState, ResetTempCutNumAddTouchesNothingElse) {
  PlayerService& p = PlayerService::Instance();
  p.ResetRunState();
  p.SetTempCutNumAdd(3);
  p.IsPerfectComboFirst = true;
  p.SetFinshTableGetCoinNum(4);
  p.SetIsShaking(false);
  p.ResetTempCutNumAdd();
  EXPECT_EQ(p.TempCutNumAdd(), 0);
  EXPECT_TRUE(p.IsPerfectComboFirst);
  EXPECT_EQ(p.FinshTableGetCoinNum(), 4);
  EXPECT_FALSE(p.IsShaking());
  p.ResetRunState();
}

}  // namespace
