// The main scene and the win form drawn in each language by the real executable (SDL's offscreen
// driver): the words are drawn (ink where the level badge, the win title and the buttons are),
// they are the language's own (the two pictures differ there), and nothing but the words changes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "png_picture.h"

namespace e2e {
namespace {

/// A part of the picture, in fractions of its width and height from the top-left.
struct Box {
  double x0, y0, x1, y1;
};

int Count(const Picture& p, Box b, const std::function<bool(Rgb)>& pick) {
  int n = 0;
  for (int y = static_cast<int>(b.y0 * p.height); y < static_cast<int>(b.y1 * p.height); ++y)
    for (int x = static_cast<int>(b.x0 * p.width); x < static_cast<int>(b.x1 * p.width); ++x)
      n += pick(p.At((x + 0.5) / p.width, (y + 0.5) / p.height)) ? 1 : 0;
  return n;
}

bool White(Rgb c) { return c.r > 235 && c.g > 235 && c.b > 235; }
bool Dark(Rgb c) { return c.r < 110 && c.g < 110 && c.b < 130; }

int Differing(const Picture& a, const Picture& b, Box box) {
  int n = 0;
  for (int y = static_cast<int>(box.y0 * a.height); y < static_cast<int>(box.y1 * a.height); ++y)
    for (int x = static_cast<int>(box.x0 * a.width); x < static_cast<int>(box.x1 * a.width); ++x) {
      const double fx = (x + 0.5) / a.width, fy = (y + 0.5) / a.height;
      n += Near(a.At(fx, fy), b.At(fx, fy), 40) ? 0 : 1;
    }
  return n;
}

class LanguagePictures : public ::testing::Test {
 protected:
  fs::path work;
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "carvex-lang-XXXXXX").string();
    work = mkdtemp(pattern.data());
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(work, ignored);
  }
  Picture Shot(const std::string& lang, const std::string& extra, int frames) {
    const fs::path file = work / (lang + ".png");
    const std::string command = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '") + CARVEX_EXECUTABLE +
                                "' --assets '" + CARVEX_SOURCE_DIR + "' --data-dir '" + (work / lang).string() +
                                "' --lang " + lang + " --window 540x960 --preview-level 1 " + extra + " --frames " +
                                std::to_string(frames) + " --screenshot '" + file.string() + "' > '" +
                                (work / "out.txt").string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    Picture p = ReadPng(file);
    EXPECT_EQ(p.width, 540);
    EXPECT_EQ(p.height, 960);
    return p;
  }
};

// Where the words are at 540 x 960, and a place with none.
constexpr Box kLevelBadgeText{0.38, 0.03, 0.62, 0.08};
constexpr Box kFirstHint{0.2, 0.36, 0.8, 0.41};  // level 1's "tap to flip the knife"
constexpr Box kGround{0.55, 0.76, 0.95, 0.86};
constexpr Box kWinTitle{0.25, 0.19, 0.75, 0.26};
constexpr Box kWinCaption{0.3, 0.28, 0.7, 0.32};
constexpr Box kWinCoinRow{0.3, 0.36, 0.6, 0.42};
constexpr Box kWinPlainLabel{0.3, 0.84, 0.7, 0.885};
constexpr Box kWinScene{0.8, 0.55, 0.97, 0.75};  // the dimmed game beside the card

TEST_F(LanguagePictures, TheMainSceneSpeaksEachLanguage) {
  const Picture en = Shot("en", "", 120), zh = Shot("zh", "", 120);
  ASSERT_GT(en.width, 0);
  ASSERT_GT(zh.width, 0);
  for (const Picture* p : {&en, &zh}) {
    EXPECT_GT(Count(*p, kLevelBadgeText, White), 150);  // "Level 1", "关卡:1"
    EXPECT_GT(Count(*p, kFirstHint, White), 150);       // "tap to flip the knife", "点击屏幕，翻转飞刀"
  }
  EXPECT_GT(Differing(en, zh, kLevelBadgeText), 150);
  EXPECT_GT(Differing(en, zh, kFirstHint), 150);
  EXPECT_EQ(Differing(en, zh, kGround), 0);
}

TEST_F(LanguagePictures, TheWinFormSpeaksEachLanguage) {
  // The preview's level paid nothing: the card and one plain button under it ("Continue", "继续").
  const Picture en = Shot("en", "--preview-form Game/WinForm", 180), zh = Shot("zh", "--preview-form Game/WinForm", 180);
  ASSERT_GT(en.width, 0);
  ASSERT_GT(zh.width, 0);
  for (const Picture* p : {&en, &zh}) {
    EXPECT_GT(Count(*p, kWinTitle, White), 400);      // "Victory!", "胜利！"
    EXPECT_GT(Count(*p, kWinCaption, Dark), 150);     // "Level reward", "本关奖励"
    EXPECT_GT(Count(*p, kWinPlainLabel, Dark), 150);  // "Continue", "继续"
  }
  EXPECT_GT(Differing(en, zh, kWinTitle), 300);
  EXPECT_GT(Differing(en, zh, kWinCaption), 100);
  EXPECT_GT(Differing(en, zh, kWinPlainLabel), 100);
  EXPECT_EQ(Differing(en, zh, kWinCoinRow), 0);  // the coin and "+0" are no words
  EXPECT_EQ(Differing(en, zh, kWinScene), 0);
}

}  // namespace
}  // namespace e2e
