// A steady frame of the launch set-up allocates nothing: every framework manager, the entry,
// the dispatcher with an empty queue and the placeholder launch procedure, frame after frame.

#include <gtest/gtest.h>

#include <filesystem>

#include "game/app/app.h"
#include "support/allocation_counter.h"

namespace {

TEST(LaunchSteadyFrame, AllocatesNothing) {
  const std::filesystem::path dataDir = std::filesystem::temp_directory_path() / "carvex_app_steady";
  std::filesystem::remove_all(dataDir);
  {
    carvex::AppOptions options;
    options.dataDir = dataDir.string();
    carvex::App app(std::move(options));
    ASSERT_TRUE(app.Boot());
    app.Run(30);  // first frames: the entry fills, the entrance procedure starts

    carvex::testing::AllocationScope allocations;
    app.Run(300);
    EXPECT_EQ(allocations.Count(), 0u);
  }
  std::filesystem::remove_all(dataDir);
}

}  // namespace
