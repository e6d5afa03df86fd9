#pragma once
// AutoQuality: fits the graphics quality to the machine while nobody chose one. A renderer that
// is a software rasteriser (Mesa's llvmpipe or softpipe, SwiftShader) starts at a low level; during
// play, frames that stay slower than the display's interval for a few seconds step the level down
// one at a time, never below 0 and never back up in the run. Each change is one log line. A level
// the player or the command line chose (QualitySettings::Choose) is left alone.
//
//   AutoQuality quality;
//   quality.Start(renderer.ContextDescription());    // once the renderer is known
//   quality.OnFrame(frameSeconds, 1.0 / 60.0);        // every frame shown

#include <string_view>

namespace carvex {

class AutoQuality {
 public:
  /// Where a software rasteriser starts: shadows from a small map, no multisampling.
  static constexpr int kSoftwareLevel = 1;
  /// Seconds of frames looked at before a step down, and the share of them that must be slow.
  static constexpr double kWindowSeconds = 3.0;
  static constexpr double kSlowShare = 0.9;
  /// A frame counts as slow past this many display intervals (a vsync'd frame is one, give or take).
  static constexpr double kSlowFactor = 1.15;

  /// True when `renderer` (the GL_RENDERER text, or a description holding it) names a software
  /// rasteriser.
  static bool IsSoftwareRasteriser(std::string_view renderer);

  /// Once the renderer is known: a software rasteriser lowers the ceiling to kSoftwareLevel.
  void Start(std::string_view renderer);
  /// One shown frame: seconds from its start to the next frame's start, and the display's
  /// interval in seconds. May step the level down.
  void OnFrame(double frameSeconds, double displayInterval);
  /// Level steps taken during play so far.
  int StepsDown() const { return steps_; }

 private:
  double seen_ = 0.0, slow_ = 0.0;  ///< seconds of frames in this window, and of slow ones
  int steps_ = 0;
};

}  // namespace carvex
