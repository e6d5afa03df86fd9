// The automatic quality: where a software rasteriser starts, when slow frames step the level
// down, and that a chosen level is never touched.

#include <gtest/gtest.h>

#include "engine/render/auto_quality.h"
#include "engine/render/quality_settings.h"
#include "support/log_capture.h"

namespace carvex {
namespace {

constexpr double kDisplay = 1.0 / 60.0;

class AutoQualityTest : public ::testing::Test {
 protected:
  void SetUp() override { QualitySettings::Reset(); }
  void TearDown() override { QualitySettings::Reset(); }
  /// `seconds` of frames of `frame` seconds each.
  static void Frames(AutoQuality& q, double seconds, double frame) {
    for (double t = 0.0; t < seconds - 1e-9; t += frame) q.OnFrame(frame, kDisplay);
  }
};

TEST_F(AutoQualityTest, TellsSoftwareRasterisersFromGpus) {
  const struct {
    const char* renderer;
    bool software;
  } cases[] = {
      {"4.5 (Core Profile) Mesa 22.3.6, llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Google SwiftShader", true},
      {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero)), SwiftShader driver)", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(AutoQuality::IsSoftwareRasteriser(c.renderer), c.software) << c.renderer;
}

TEST_F(AutoQualityTest, ASoftwareRasteriserStartsLowAndTheDefaultLevelCannotUndoIt) {
  testing::LogCapture log;
  AutoQuality q;
  q.Start("llvmpipe (LLVM 15.0.6, 256 bits)");
  EXPECT_EQ(QualitySettings::GetQualityLevel(), AutoQuality::kSoftwareLevel);
  // The launch then sets the default level of a run with none stored.
  QualitySettings::SetQualityLevel(QualitySettings::kHighestLevel);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), AutoQuality::kSoftwareLevel);
  EXPECT_EQ(log.Count("[quality] a software rasteriser draws"), 1);

  QualitySettings::Reset();
  AutoQuality gpu;
  gpu.Start("NVIDIA GeForce RTX 3060/PCIe/SSE2");
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 5);
}

TEST_F(AutoQualityTest, FramesSlowerThanTheDisplayForThreeSecondsStepDownOneLevelAtATime) {
  testing::LogCapture log;
  AutoQuality q;
  // Just under three seconds of slow frames: not yet.
  Frames(q, 2.9, 0.040);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 5);
  Frames(q, 0.2, 0.040);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 4);
  EXPECT_EQ(log.Count("quality 5 (Fantastic) -> 4 (Beautiful)"), 1);
  // Frames on time, or slow only now and then, keep the level.
  Frames(q, 6.0, kDisplay);
  Frames(q, 6.0, 0.017);  // a vsync'd frame a little late is still on time
  for (int i = 0; i < 6; ++i) {
    Frames(q, 0.5, 0.040);
    Frames(q, 0.5, kDisplay);
  }
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 4);
  // Staying slow walks down to 0 and no further; one line per step.
  Frames(q, 60.0, 0.080);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
  EXPECT_EQ(q.StepsDown(), 5);
  EXPECT_EQ(log.Count("[quality] frames took longer"), 5);
  // The level a run with none stored asks for cannot bring it back up.
  QualitySettings::SetQualityLevel(5);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
}

TEST_F(AutoQualityTest, AChosenLevelIsNeverTouched) {
  testing::LogCapture log;
  QualitySettings::Choose(4);
  AutoQuality q;
  q.Start("llvmpipe (LLVM 15.0.6, 256 bits)");
  Frames(q, 30.0, 0.080);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 4);
  EXPECT_EQ(q.StepsDown(), 0);
  EXPECT_FALSE(log.Contains("[quality]"));
  // A choice made after the automatic quality lowered the level holds too (the stored one is read
  // once the window is open).
  QualitySettings::Reset();
  AutoQuality again;
  again.Start("softpipe");
  QualitySettings::Choose(5);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 5);
  Frames(again, 10.0, 0.080);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 5);
}

}  // namespace
}  // namespace carvex
