#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/paths.h"

int main(int argc, char** argv) {
  // Mesa's software rasteriser keeps two threads per processor alive until the process ends; at
  // exit LeakSanitizer stops every thread to scan them, and with dozens asleep in the driver on a
  // busy machine its tracer has crashed. Rasterising on the calling thread leaves only ours.
  setenv("LP_NUM_THREADS", "0", 0);
  ::testing::InitGoogleTest(&argc, argv);
  // Tests run from the repository root, where Assets/ lives.
  carvex::Paths::SetPlatform(carvex::PlatformKind::Headless);
  // The tests read the game's texts in Chinese whatever the machine's locale says (and so do
  // the game runs they start); the language tests set their own.
  setenv("LC_ALL", "zh_CN.UTF-8", 1);
  return RUN_ALL_TESTS();
}
