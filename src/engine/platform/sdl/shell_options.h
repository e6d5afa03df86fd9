#pragma once
// ShellOptions: how the desktop shell opens its window and runs frames. The defaults are the
// game's: a portrait 540 x 960 resizable window, OpenGL 3.3, vsync, 4x multisampling.

#include <optional>
#include <string>
#include <string_view>

namespace carvex {

/// Which GL the shell asks for. Both run the same renderer and shaders.
enum class GraphicsApi {
  OpenGL33,    ///< OpenGL 3.3 core (desktop)
  OpenGLES30,  ///< OpenGL ES 3.0 (what Android has)
};

struct ShellOptions {
  std::string title = "Carvex";
  /// Window size in screen points (high-DPI screens give more pixels).
  int width = 540;
  int height = 960;
  /// Borderless full screen on the desktop's mode; F11 toggles it at any time.
  bool fullscreen = false;
  bool resizable = true;
  /// Keeps the window off screen (tests, screenshot runs).
  bool hidden = false;
  GraphicsApi api = GraphicsApi::OpenGL33;
  /// Waits for the display's refresh when the driver can; otherwise frameRateLimit holds.
  bool vsync = true;
  /// Frames per second at most when vsync is off or unavailable; 0: no limit.
  int frameRateLimit = 60;
  /// Seconds handed to World::Step each frame; 0: the measured real frame time.
  double fixedFrameDelta = 0.0;
  /// Samples of the offscreen frame (1: none).
  int msaaSamples = 4;
  /// Edge of the square shadow map, texels (a quality setting: smaller is faster, blurrier).
  int shadowMapSize = 2048;
  /// Fit the graphics quality to the machine (AutoQuality) unless a level was chosen: a software
  /// rasteriser starts low, slow frames step it down. Off for runs that must draw the same way
  /// every time (tests, screenshots).
  bool autoQuality = false;
  /// Accept SDL's offscreen video driver when SDL falls back to it for want of a display. It is
  /// always accepted when asked for by name (SDL_VIDEODRIVER=offscreen).
  bool allowOffscreen = false;
};

/// Window size from "WxH" ("540x960"); nothing for malformed text or sizes outside 64..16384.
struct WindowSize {
  int width = 0;
  int height = 0;
};
std::optional<WindowSize> ParseWindowSize(std::string_view text);

/// Name of the graphics API for logs and flags ("gl33", "gles30"); ParseGraphicsApi reads it.
const char* GraphicsApiName(GraphicsApi api);
std::optional<GraphicsApi> ParseGraphicsApi(std::string_view name);

}  // namespace carvex
