// What a player sees when the game starts: the real executable in a window on SDL's offscreen
// driver, no preview flag. An early frame shows the loading page; frame 240 shows the Main scene
// with the HUD over it, not a black window.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace e2e {
namespace {

namespace fs = std::filesystem;

struct Rgb {
  int r = 0, g = 0, b = 0;
};

/// An 8-bit RGB or RGBA picture as the game's screenshots write it (rows top to bottom).
struct Picture {
  int width = 0, height = 0, channels = 0;
  std::vector<uint8_t> pixels;
  /// The colour at a fraction of the width and of the height from the top.
  Rgb At(double fx, double fy) const {
    const size_t i = (static_cast<size_t>(fy * height) * width + static_cast<size_t>(fx * width)) * channels;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }
};

uint32_t BigEndian(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

/// Reads a non-interlaced 8-bit PNG; an empty picture when the file is not one.
Picture ReadPng(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
  Picture picture;
  if (file.size() < 8 || file[1] != 'P' || file[2] != 'N' || file[3] != 'G') return picture;
  std::vector<uint8_t> packed;
  for (size_t at = 8; at + 12 <= file.size();) {
    const uint32_t length = BigEndian(&file[at]);
    const std::string kind(file.begin() + at + 4, file.begin() + at + 8);
    const uint8_t* body = &file[at + 8];
    if (at + 12 + length > file.size()) return {};
    if (kind == "IHDR") {
      picture.width = static_cast<int>(BigEndian(body));
      picture.height = static_cast<int>(BigEndian(body + 4));
      picture.channels = body[9] == 6 ? 4 : body[9] == 2 ? 3 : 0;
      if (body[8] != 8 || picture.channels == 0 || body[12] != 0) return {};
    } else if (kind == "IDAT") {
      packed.insert(packed.end(), body, body + length);
    }
    at += 12 + length;
  }
  const size_t stride = static_cast<size_t>(picture.width) * picture.channels;
  std::vector<uint8_t> raw((stride + 1) * picture.height);
  uLongf rawLength = raw.size();
  if (raw.empty() || uncompress(raw.data(), &rawLength, packed.data(), packed.size()) != Z_OK) return {};
  picture.pixels.assign(stride * picture.height, 0);
  const int bpp = picture.channels;
  for (int y = 0; y < picture.height; ++y) {
    const uint8_t filter = raw[y * (stride + 1)];
    const uint8_t* in = &raw[y * (stride + 1) + 1];
    uint8_t* out = &picture.pixels[y * stride];
    const uint8_t* up = y > 0 ? out - stride : nullptr;
    for (size_t i = 0; i < stride; ++i) {
      const int a = i >= size_t(bpp) ? out[i - bpp] : 0, b = up ? up[i] : 0, c = up && i >= size_t(bpp) ? up[i - bpp] : 0;
      int predictor = 0;
      if (filter == 1) predictor = a;
      if (filter == 2) predictor = b;
      if (filter == 3) predictor = (a + b) / 2;
      if (filter == 4) {
        const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[i] = static_cast<uint8_t>(in[i] + predictor);
    }
  }
  return picture;
}

bool Near(Rgb got, Rgb want, int tolerance = 12) {
  return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
         std::abs(got.b - want.b) <= tolerance;
}

// The loading page's colours (Main/LoadingPage: a sky-blue top and a cream foot).
constexpr Rgb kPageTop{169, 221, 255};
constexpr Rgb kPageFoot{255, 246, 236};

TEST(BootPicture, TheLoadingPageComesFirstAndFrame240ShowsTheMainSceneWithTheHud) {
  std::string pattern = (fs::temp_directory_path() / "carvex-boot-XXXXXX").string();
  const fs::path work = mkdtemp(pattern.data());
  const auto run = [&](const std::string& frames, const std::string& pictures) {
    const std::string command = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '") + CARVEX_EXECUTABLE +
                                "' --assets '" + CARVEX_SOURCE_DIR + "' --data-dir '" + (work / "data").string() +
                                "' --frames " + frames + " " + pictures + " > '" + (work / "out.txt").string() +
                                "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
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

  std::error_code ignored;
  fs::remove_all(work, ignored);
}

}  // namespace
}  // namespace e2e
