// A steady frame of the launch set-up allocates nothing: every framework manager, the entry,
// the dispatcher with an empty queue and the placeholder launch procedure, frame after frame.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <new>

#include "game/app/app.h"

namespace {
bool gCounting = false;
int gAllocations = 0;
}  // namespace

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
  if (gCounting) ++gAllocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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

    gCounting = true;
    app.Run(300);
    gCounting = false;
    EXPECT_EQ(gAllocations, 0);
  }
  std::filesystem::remove_all(dataDir);
}

}  // namespace
