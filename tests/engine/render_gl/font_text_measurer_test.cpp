// The text measurer that matches the GL renderer's glyphs: real advances, the font's line
// height, fallbacks for missing fonts and characters (each reported once).

#include <gtest/gtest.h>

#include "engine/render/gl/font_text_measurer.h"
#include "engine/ui/estimate_text_measurer.h"
#include "support/log_capture.h"

namespace carvex {
namespace {

constexpr const char* kFont = "Assets/Project/Fonts/CarvexUI.otf";

TEST(FontTextMeasurer, MeasuresWithTheFontsOwnAdvances) {
  FontTextMeasurer m;
  // Ideographs are one em; the measure scales with the size.
  EXPECT_NEAR(m.Width(kFont, 40.0f, "关卡"), 80.0f, 0.5f);
  const float digits = m.Width(kFont, 40.0f, "12");
  EXPECT_GT(digits, 30.0f);
  EXPECT_LT(digits, 60.0f);
  EXPECT_NEAR(m.Width(kFont, 80.0f, "关卡:12"), 2.0f * m.Width(kFont, 40.0f, "关卡:12"), 0.01f);
  // Narrow letters are narrower than wide ones, unlike in a fixed-pitch guess.
  EXPECT_LT(m.Advance(kFont, 40.0f, U'i'), m.Advance(kFont, 40.0f, U'W'));
  const float line = m.LineHeight(kFont, 40.0f);
  EXPECT_GT(line, 40.0f);
  EXPECT_LT(line, 70.0f);
}

TEST(FontTextMeasurer, FallsBackAndSaysSoOnce) {
  testing::LogCapture log;
  FontTextMeasurer m;
  // An empty or unknown font measures as the game's UI font.
  EXPECT_FLOAT_EQ(m.Width("", 40.0f, "关卡:12"), m.Width(kFont, 40.0f, "关卡:12"));
  EXPECT_FLOAT_EQ(m.Width("Assets/Project/Fonts/Nope.ttf", 40.0f, "关卡"),
                  m.Width(kFont, 40.0f, "关卡"));
  EXPECT_FLOAT_EQ(m.Width("Assets/Project/Fonts/Nope.ttf", 40.0f, "卡"), 40.0f);
  EXPECT_EQ(log.Count("Nope.ttf cannot be opened"), 1);
  // A character the font lacks (a rare ideograph) advances half an em and is reported once.
  EXPECT_FLOAT_EQ(m.Advance(kFont, 40.0f, U'\u9F98'), 20.0f);
  EXPECT_FLOAT_EQ(m.Advance(kFont, 40.0f, U'\u9F98'), 20.0f);
  EXPECT_EQ(log.Count("has no glyph for U+9F98"), 1);
}

}  // namespace
}  // namespace carvex
