#include "window_fixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/render/renderer.h"

namespace carvex::testing {
namespace {

// Keeps SDL's video and Mesa's GL library loaded for the whole program: SDL unloads the GL
// library with the last GL window, and LeakSanitizer can then no longer tell Mesa's exit-time
// allocations (which the suppressions name by library) from ours.
class KeepGlLoaded : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) SDL_GL_LoadLibrary(nullptr);
  }
};
[[maybe_unused]] ::testing::Environment* const kKeepGlLoaded =
    ::testing::AddGlobalTestEnvironment(new KeepGlLoaded);

}  // namespace

Rgb Frame::AtRow(int x, int row) const {
  x = std::clamp(x, 0, width - 1);
  row = std::clamp(row, 0, height - 1);
  const size_t i = (static_cast<size_t>(row) * width + x) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2]};
}

Rgb Frame::At(Vec2 screen) const {
  return AtRow(static_cast<int>(screen.x), height - 1 - static_cast<int>(screen.y));
}

std::unique_ptr<SdlShell> OpenTestShell(GraphicsApi api, int width, int height) {
  ShellOptions o;
  o.width = width;
  o.height = height;
  o.hidden = true;
  o.api = api;
  o.frameRateLimit = 0;
  o.fixedFrameDelta = 1.0 / 60.0;
  return SdlShell::Open(o);
}

Frame ReadFrame(SdlShell& shell) {
  Frame f;
  shell.GetRenderer().ReadPixels(f.rgba, f.width, f.height);
  return f;
}

int MaxChannelDiff(const Rgb& a, const Rgb& b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

int Distance2(const Rgb& a, const Color& c) {
  const int r = a.r - static_cast<int>(c.r * 255.0f), g = a.g - static_cast<int>(c.g * 255.0f),
            b = a.b - static_cast<int>(c.b * 255.0f);
  return r * r + g * g + b * b;
}

}  // namespace carvex::testing
