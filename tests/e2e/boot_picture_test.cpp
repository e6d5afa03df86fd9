// What a player sees when the game starts: the real executable in a window on SDL's offscreen
// driver, no preview flag. An early frame shows the loading page; frame 240 shows the Main scene
// with the HUD over it, not a black window; in a landscape window the page fills the screen.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "png_picture.h"

namespace e2e {
namespace {

// The loading page's colours (Main/LoadingPage: a sky-blue top and a cream foot).
constexpr Rgb kPageTop{131, 203, 255};
constexpr Rgb kPageFoot{255, 246, 236};

TEST(BootPicture, TheLoadingPageComesFirstAndFrame240ShowsTheMainSceneWithTheHud) {
  std::string pattern = (fs::temp_directory_path() / "carvex-boot-XXXXXX").string();
  const fs::path work = mkdtemp(pattern.data());
  const auto run = [&](const std::string& frames, const std::string& pictures, const std::string& window = "") {
    const std::string command = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '") + CARVEX_EXECUTABLE +
                                "' --assets '" + CARVEX_SOURCE_DIR + "' --data-dir '" + (work / "data").string() +
                                "' --frames " + frames + " " + pictures + window + " > '" + (work / "out.txt").string() +
                                "' 2>&1";
    if (std::system(command.c_str()) != 0) {
      std::ifstream out(work / "out.txt");
      ADD_FAILURE() << command << "\n" << std::string(std::istreambuf_iterator<char>(out), {});
    }
  };

  // Every one of the first 24 frames: the launch scene is black, then the page shows.
  run("24", "--screenshot-every 1 '" + (work / "early").string() + "'");
  int pageAt = -1;
  for (int i = 0; i < 24 && pageAt < 0; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06d.png", i);
    const Picture early = ReadPng(work / "early" / name);
    ASSERT_GT(early.width, 0) << name;
    if (Near(early.At(0.5, 0.1), kPageTop) && Near(early.At(0.5, 0.85), kPageFoot)) pageAt = i;
  }
  EXPECT_GE(pageAt, 0) << "none of the first 24 frames shows the loading page";

  run("240", "--screenshot '" + (work / "last.png").string() + "'");
  const Picture last = ReadPng(work / "last.png");
  ASSERT_EQ(last.width, 540);
  ASSERT_EQ(last.height, 960);
  // Not the page any more, not black: the sky at the top, the mint ground low down...
  const Rgb sky = last.At(0.5, 0.18), ground = last.At(0.5, 0.85);
  EXPECT_FALSE(Near(last.At(0.5, 0.85), kPageFoot));
  EXPECT_GT(sky.b, 200) << sky.r << "," << sky.g << "," << sky.b;
  EXPECT_GT(ground.g, ground.r + 30) << ground.r << "," << ground.g << "," << ground.b;
  // ...and the HUD faded in: the orange level badge at the top centre (left of its text).
  const Rgb badge = last.At(0.37, 0.075);
  EXPECT_TRUE(badge.r > 220 && badge.g > 90 && badge.g < 170 && badge.b < 110)
      << badge.r << "," << badge.g << "," << badge.b;

  // In a landscape window the page's picture still fills the screen unstretched: the line
  // "正在加载" (0.6 down) stands on the cream hill all across, under an unbroken sky.
  run("30", "--screenshot '" + (work / "wide.png").string() + "'", " --window 1920x1080");
  const Picture wide = ReadPng(work / "wide.png");
  ASSERT_EQ(wide.width, 1920);
  for (const double fy : {0.59, 0.604, 0.63})
    for (const double fx : {0.25, 0.35, 0.42, 0.58, 0.65, 0.75}) {
      const Rgb at = wide.At(fx, fy);
      EXPECT_TRUE(Near(at, kPageFoot, 4)) << fx << "," << fy << ": " << at.r << "," << at.g << "," << at.b;
    }
  for (const double fx : {0.05, 0.3, 0.7, 0.95}) {
    const Rgb at = wide.At(fx, 0.1);
    EXPECT_TRUE(at.b > 240 && at.r < 200) << fx << ": " << at.r << "," << at.g << "," << at.b;
  }

  std::error_code ignored;
  fs::remove_all(work, ignored);
}

}  // namespace
}  // namespace e2e
