#pragma once
// Helpers of the window tests: a hidden shell on SDL's offscreen driver, frames read back as
// pixels (rows top to bottom), and lookups by the engine's bottom-left pixel positions.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/platform/sdl/sdl_shell.h"
#include "engine/ui/rect2.h"

namespace carvex::testing {

/// One 8-bit colour.
struct Rgb {
  int r = 0, g = 0, b = 0;
  int Luma() const { return (r * 299 + g * 587 + b * 114) / 1000; }
};

/// A frame read back from the renderer.
struct Frame {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  ///< rows top to bottom

  /// The pixel at an engine screen position ((0, 0) bottom-left).
  Rgb At(Vec2 screen) const;
  /// The pixel at column x, row y counted from the top.
  Rgb AtRow(int x, int row) const;
};

/// A hidden 540 x 960 window on the offscreen driver, unlimited frame rate, fixed 1/60 s steps.
std::unique_ptr<SdlShell> OpenTestShell(GraphicsApi api = GraphicsApi::OpenGL33, int width = 540,
                                        int height = 960);
/// Reads the last finished frame.
Frame ReadFrame(SdlShell& shell);

/// Largest difference of one channel between two colours.
int MaxChannelDiff(const Rgb& a, const Rgb& b);
/// Squared distance between two colours, with `c` given as 0..1 components.
int Distance2(const Rgb& a, const Color& c);

}  // namespace carvex::testing
