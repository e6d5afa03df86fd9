/*
 * Checks the integers the built-in remote configuration back-end serves, that fetching from it
 * announces no change, and what a failed read answers.
 */
#include <gtest/gtest.h>

#include "game/services/remote_config_manager.h"
#include "support/log_capture.h"

namespace {

using Kestrel::Config::EditorRemoteConfigManager;

TEST(EditorRemoteConfig, ServesTheBuiltInDefaults) {
  EditorRemoteConfigManager config;
  EXPECT_EQ(config.getIntByKey("adMaxGames"), 2);
  EXPECT_EQ(config.getIntByKey("adDelay"), 100);
  EXPECT_EQ(config.getIntByKey("adCd"), 100);
  int changes = 0;
  config.OnConfigChanged.AddListener([&] { ++changes; });
  config.fetchConfig();
  EXPECT_EQ(changes, 0);
}

TEST(EditorRemoteConfig, MissingOrOtherTypedValuesAnswerZeroWithALogLine) {
  carvex::testing::LogCapture capture;
  EditorRemoteConfigManager config;
  EXPECT_EQ(config.getStringByKey("adCd"), "");
  EXPECT_EQ(config.getDoubleByKey("adCd"), 0.0);
  EXPECT_FALSE(config.getBooleanByKey("adCd"));
  EXPECT_EQ(config.getIntByKey("nope"), 0);
  // One line per failed read: three ask for the integer adCd as another type, and the fourth asks
  // for an unknown key.
  EXPECT_EQ(capture.Lines().size(), 4u);
  EXPECT_TRUE(capture.Contains("'nope'"));
}

}  // namespace
