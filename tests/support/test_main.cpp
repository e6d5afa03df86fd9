#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/paths.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Tests run from the repository root, where Assets/ lives.
  carvex::Paths::SetPlatform(carvex::PlatformKind::Headless);
  // The tests read the game's texts in Chinese whatever the machine's locale says (and so do
  // the game runs they start); the language tests set their own.
  setenv("LC_ALL", "zh_CN.UTF-8", 1);
  return RUN_ALL_TESTS();
}
