#include <gtest/gtest.h>

#include "engine/core/paths.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Tests run from the repository root, where Assets/ lives.
  carvex::Paths::SetPlatform(carvex::PlatformKind::Headless);
  return RUN_ALL_TESTS();
}
