// A steady frame of the launch set-up allocates nothing: every framework manager, the entry,
// the dispatcher with an empty queue, the main procedure, the main scene and its HUD.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "game/app/app.h"
#include "support/allocation_counter.h"

namespace {

TEST(LaunchSteadyFrame, AllocatesNothing) {
  // A folder of its own: two runs of the suite at once (a shared machine) must not share one.
  std::string pattern = (std::filesystem::temp_directory_path() / "carvex-app-steady-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path dataDir = pattern;
  {
    carvex::AppOptions options;
    options.dataDir = dataDir.string();
    carvex::App app(std::move(options));
    ASSERT_TRUE(app.Boot());
    app.Run(120);  // first frames: the startup chain runs to the main scene and its HUD

    carvex::testing::AllocationScope allocations;
    app.Run(300);
    EXPECT_EQ(allocations.Count(), 0u);
  }
  std::filesystem::remove_all(dataDir);
}

}  // namespace
