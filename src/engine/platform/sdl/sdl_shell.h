#pragma once
// SdlShell: the desktop shell. It opens the SDL2 window and its GL context, makes the GL
// renderer, and runs the frame loop: SDL events become the world's input (frame phase 1), the
// world steps by the real frame time, the renderer draws the world and its UI (phase 7), and the
// finished frame is presented with vsync (or a frame limiter when the driver has none). Losing
// focus or being minimised pauses the application (World::NotifyAppPause and the audio device);
// closing the window ends the run with World::NotifyAppQuit.
//
// Typical use by the executable:
//   if (auto shell = SdlShell::Open(options)) {
//     shell->Run(world, frames);               // frames < 0: until the window closes
//     if (!screenshot.empty()) shell->Screenshot(screenshot);
//   } else { /* one line was logged: no display; run headless */ }

#include <cstdint>
#include <memory>
#include <string>

#include "engine/platform/sdl/frame_timings.h"
#include "engine/platform/sdl/shell_options.h"

namespace carvex {

class GlRenderer;
class Renderer;
class World;

class SdlShell {
 public:
  /// Opens the window and its renderer. Returns nothing, after logging one line that says why,
  /// when there is no display (no DISPLAY, WAYLAND_DISPLAY or SDL_VIDEODRIVER set, which is
  /// found out before SDL starts so its drivers print nothing; SDL fell back to its offscreen
  /// driver without being asked; no video driver starts) or no usable GL context; the caller
  /// then runs headless. With `whyNot` the reason ("no display: set DISPLAY, or run under
  /// xvfb-run") is put there for the caller to tell, and the log line is an information line.
  static std::unique_ptr<SdlShell> Open(const ShellOptions& options = {}, std::string* whyNot = nullptr);
  ~SdlShell();
  SdlShell(const SdlShell&) = delete;
  SdlShell& operator=(const SdlShell&) = delete;

  /// Runs `frames` frames (until the window is closed when negative) and returns how many ran.
  /// Frames while minimised wait for the window to come back and do not count.
  int64_t Run(World& world, int64_t frames = -1);
  /// Runs one frame: events, World::Step, draw, present. False once the application quits
  /// (nothing is stepped then). While minimised it waits briefly for events instead.
  bool Frame(World& world);

  /// Writes the last presented frame (resolved, 4x antialiased) as a PNG file.
  bool Screenshot(const std::string& path);

  Renderer& GetRenderer();
  GlRenderer& Gl();

  /// Drawable size in pixels (what the world's input reports as the screen size).
  int PixelWidth() const;
  int PixelHeight() const;
  bool Fullscreen() const;
  void SetFullscreen(bool fullscreen);
  /// Gives the window a new size in screen points, as a user's resize does (the browser page
  /// calls it when the window around the canvas changed); the drawable follows at the screen's
  /// pixel density from the next frame on.
  void SetWindowSize(int width, int height);
  /// True while the application counts as paused (no focus, minimised).
  bool Paused() const;
  bool QuitRequested() const;
  /// Ends the run after the current frame, as closing the window does.
  void RequestQuit();
  /// True when the driver accepted vsync; otherwise the frame limiter paces the loop.
  bool VsyncActive() const;
  /// The SDL video driver in use ("x11", "wayland", "offscreen").
  const char* VideoDriver() const;
  /// Frames stepped so far.
  int64_t FramesRun() const;
  /// Times of the recent frames.
  const FrameTimings& Timings() const;

 private:
  struct Impl;
  explicit SdlShell(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace carvex
