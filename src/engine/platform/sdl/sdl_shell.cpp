#include "engine/platform/sdl/sdl_shell.h"

#include <SDL.h>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/platform.h"
#include "engine/platform/sdl/frame_limiter.h"
#include "engine/platform/sdl/keep_libraries_loaded.h"
#include "engine/platform/sdl/sdl_event_pump.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/auto_quality.h"
#include "engine/render/gl/image_library.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_system.h"

namespace carvex {
namespace {

// Draws the world in frame phase 7 through the renderer the shell lends it for the frame (and
// takes back after it, so a world that outlives the shell never reaches a dead renderer).
class ShellRenderSystem final : public WorldSystem {
 public:
  Renderer* renderer = nullptr;
  void Render(World& world) override {
    if (renderer) renderer->RenderWorld(world);
  }
};

// Swaps timed to tell a vsync that works from one the driver only pretends to have, and the
// shortest time a real one takes per swap (a 500 Hz display).
constexpr int kVsyncProbeSwaps = 3;
constexpr double kVsyncMinSwapSeconds = 0.002;
#ifndef __EMSCRIPTEN__
// How often a minimised window looks for events.
constexpr Uint32 kHiddenPollMilliseconds = 50;
#endif

bool AskedForDriver(const char* driver) {
  const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
  return wanted && SDL_strcasecmp(wanted, driver) == 0;
}

}  // namespace

struct SdlShell::Impl {
  ~Impl() {
    KeepLoadedLibrariesForLeakCheck();  // before the last GL window unloads the driver
    if (context) SDL_GL_MakeCurrent(window, context);
    renderer.reset();  // its GL objects go while the context is still there
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    pump.reset();  // closes the gamepads before their subsystem goes
    if (controllerInit) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (videoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  void RefreshGeometry(World& world) {
    SDL_GetWindowSize(window, &windowWidth, &windowHeight);
    SDL_GL_GetDrawableSize(window, &pixelWidth, &pixelHeight);
    if (pixelWidth <= 0 || pixelHeight <= 0) {
      pixelWidth = windowWidth;
      pixelHeight = windowHeight;
    }
    pump->SetGeometry(windowWidth, windowHeight, pixelWidth, pixelHeight);
    world.GetInput().SetScreenSize(
        Vec2(static_cast<float>(pixelWidth), static_cast<float>(pixelHeight)));
  }

  void PauseAudio(World& world, bool pause) {
    AudioSystem* audio = world.GetSystem<AudioSystem>();
    if (!audio) return;
    AudioDevice& device = audio->Device();
    if (pause && !device.IsPaused()) {
      device.PauseAll();
      audioPausedByShell = true;
    } else if (!pause && audioPausedByShell) {
      device.ResumeAll();
      audioPausedByShell = false;
    }
  }

  ShellOptions options;
  bool videoInit = false, controllerInit = false;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  std::unique_ptr<GlRenderer> renderer;
  std::unique_ptr<SdlEventPump> pump = std::make_unique<SdlEventPump>();
  FrameLimiter limiter;
  FrameTimings timings;
  AutoQuality autoQuality;
  double displayInterval = 1.0 / 60.0;  ///< seconds between the display's refreshes
  const char* driver = "";
  bool vsync = false, fullscreen = false;
  bool quit = false, paused = false, audioPausedByShell = false;
  int windowWidth = 0, windowHeight = 0, pixelWidth = 0, pixelHeight = 0;
  uint64_t lastFrameStart = 0;
  double ticksPerSecond = 1.0;
  int64_t framesRun = 0;
  bool urlOpener = false;  ///< this shell installed the platform's URL opener
};

SdlShell::SdlShell(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SdlShell::~SdlShell() {
  if (impl_ && impl_->urlOpener) Platform::SetUrlOpener({});
}

std::unique_ptr<SdlShell> SdlShell::Open(const ShellOptions& options, std::string* whyNot) {
  // The reason goes to the caller when it asks for it (and tells the player itself), else to
  // the log as the one line of a headless fall-back.
  auto refuse = [whyNot](const std::string& reason, const std::string& detail) {
    if (whyNot) *whyNot = reason;
    Log::Write(whyNot ? LogLevel::Info : LogLevel::Warning,
               Str("[shell] ", detail.empty() ? reason : detail, "; running headless"));
    return nullptr;
  };
  static const std::string kNoDisplay = "no display: set DISPLAY, or run under xvfb-run";
  // Without a display named anywhere there is nothing to look for: SDL's own search would only
  // print its drivers' complaints ("XDG_RUNTIME_DIR is invalid") before it gives up.
  if (!options.allowOffscreen && !SDL_getenv("SDL_VIDEODRIVER") && !SDL_getenv("DISPLAY") &&
      !SDL_getenv("WAYLAND_DISPLAY"))
    return refuse(kNoDisplay, "");
  auto m = std::make_unique<Impl>();
  m->options = options;
  // A touch must count once: no mouse copies of touches, no touch copies of the mouse.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // With only DISPLAY named, SDL need not try Wayland after X11 (whose library would print its
  // complaint about XDG_RUNTIME_DIR when the X server does not answer).
  const bool onlyX11 = !SDL_getenv("SDL_VIDEODRIVER") && SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY");
  if (onlyX11) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  const int videoStarted = SDL_InitSubSystem(SDL_INIT_VIDEO);
  if (onlyX11) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  if (videoStarted != 0)
    return refuse(onlyX11 ? Str("no display: DISPLAY=", SDL_getenv("DISPLAY"),
                                " does not answer; set DISPLAY, or run under xvfb-run")
                          : kNoDisplay,
                  Str("no display: SDL video does not start (", SDL_GetError(), ")"));
  m->videoInit = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  m->driver = driver ? driver : "";
  const bool virtualDriver = SDL_strcasecmp(m->driver, "offscreen") == 0 ||
                             SDL_strcasecmp(m->driver, "dummy") == 0;
  if (virtualDriver && !AskedForDriver(m->driver) && !options.allowOffscreen)
    return refuse(kNoDisplay, Str("no display: SDL found none and fell back to its ", m->driver, " driver"));
  m->controllerInit = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;

  const bool es = options.api == GraphicsApi::OpenGLES30;
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The frame is drawn offscreen (multisampled, with its own depth): the window needs neither.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  m->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, std::max(options.width, 1),
                               std::max(options.height, 1), flags);
  if (!m->window) return refuse(Str("no window can be opened (", SDL_GetError(), ")"), "");
  m->fullscreen = options.fullscreen;
  SDL_SetWindowMinimumSize(m->window, 120, 200);
  // The game's icon for the title bar and the task switcher (the desktop entry names its own).
  const std::string icon = Paths::AssetRoot() + "/Assets/Project/Textures/AppIcon/carvex-64.png";
  if (SDL_Surface* image = gl::LoadImage(icon.c_str())) {
    SDL_SetWindowIcon(m->window, image);
    SDL_FreeSurface(image);
  } else {
    Log::Info(Str("[shell] no window icon (", gl::ImageError(), ")"));
  }
  m->context = SDL_GL_CreateContext(m->window);
  if (!m->context || SDL_GL_MakeCurrent(m->window, m->context) != 0)
    return refuse(Str("no ", GraphicsApiName(options.api), " context (", SDL_GetError(), ")"), "");
  if (options.vsync && !virtualDriver) {
    m->vsync = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    // Some drivers accept an interval and ignore it: a few swaps that take no time at all
    // give them away.
    if (m->vsync) {
      const uint64_t t0 = SDL_GetPerformanceCounter();
      for (int i = 0; i < kVsyncProbeSwaps; ++i) SDL_GL_SwapWindow(m->window);
      const double seconds = static_cast<double>(SDL_GetPerformanceCounter() - t0) /
                             static_cast<double>(SDL_GetPerformanceFrequency());
      m->vsync = seconds / kVsyncProbeSwaps > kVsyncMinSwapSeconds;
    }
  } else {
    SDL_GL_SetSwapInterval(0);
  }
  m->limiter.SetRate(m->vsync ? 0 : options.frameRateLimit);

  m->renderer = std::make_unique<GlRenderer>(GlRendererOptions{.msaaSamples = options.msaaSamples, .shadowMapSize = options.shadowMapSize});
  if (!m->renderer->Prepare())
    return refuse(Str("the GL renderer cannot run on ", m->renderer->ContextDescription()), "");
  m->ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
  SDL_DisplayMode mode{};
  if (SDL_GetCurrentDisplayMode(std::max(SDL_GetWindowDisplayIndex(m->window), 0), &mode) == 0 && mode.refresh_rate > 0)
    m->displayInterval = 1.0 / mode.refresh_rate;
  if (options.autoQuality) m->autoQuality.Start(m->renderer->ContextDescription());
  SDL_GetWindowSize(m->window, &m->windowWidth, &m->windowHeight);
  SDL_GL_GetDrawableSize(m->window, &m->pixelWidth, &m->pixelHeight);
  Log::Info(Str("[shell] window ", m->windowWidth, "x", m->windowHeight, " (", m->pixelWidth, "x",
                m->pixelHeight, " pixels) on ", m->driver, ", ", m->renderer->Name(), ": ",
                m->renderer->ContextDescription(), ", ",
                m->vsync ? std::string("vsync")
                         : Str("no vsync, limited to ", m->limiter.Rate(), " frames/s")));
  // Addresses open in the desktop's browser (xdg-open); a virtual display only logs them.
  if (!virtualDriver) {
    Platform::SetUrlOpener([](std::string_view url) {
      const bool opened = SDL_OpenURL(std::string(url).c_str()) == 0;
      if (!opened) Log::Warning(Str("[shell] cannot open '", url, "': ", SDL_GetError()));
      return opened;
    });
    m->urlOpener = true;
  }
  return std::unique_ptr<SdlShell>(new SdlShell(std::move(m)));
}

bool SdlShell::Frame(World& world) {
  Impl& m = *impl_;
  if (m.quit) return false;

  // Frame phase 1: platform events become queued input (World::Step makes them this frame's).
  SdlEventPump::Actions actions;
  SDL_Event event;
  while (SDL_PollEvent(&event)) m.pump->Handle(event, world.GetInput(), actions);
  if (actions.toggleFullscreen) SetFullscreen(!m.fullscreen);
  if (m.pump->Paused() != m.paused) {
    m.paused = m.pump->Paused();
    Log::Info(m.paused ? "[shell] application paused" : "[shell] application resumed");
    world.NotifyAppPause(m.paused);
    m.PauseAudio(world, m.paused);
  }
  if (actions.quit) {
    m.quit = true;
    world.NotifyAppQuit();
    return false;
  }
  if (m.pump->Hidden()) {
    // Nothing to show: idle, and do not count the gap as game time.
#ifndef __EMSCRIPTEN__
    // (The browser stops calling a hidden page's frames by itself; a wait there would block.)
    SDL_Delay(kHiddenPollMilliseconds);
#endif
    m.lastFrameStart = 0;
    return true;
  }

  m.RefreshGeometry(world);
  const uint64_t start = SDL_GetPerformanceCounter();
  const double measured = m.lastFrameStart
                              ? static_cast<double>(start - m.lastFrameStart) / m.ticksPerSecond
                              : 1.0 / 60.0;
  if (m.options.autoQuality && m.lastFrameStart) m.autoQuality.OnFrame(measured, m.displayInterval);
  m.lastFrameStart = start;
  const double delta = m.options.fixedFrameDelta > 0.0 ? m.options.fixedFrameDelta : measured;

  auto* system = world.GetSystem<ShellRenderSystem>();
  if (!system) system = &world.AddSystem<ShellRenderSystem>();
  system->renderer = m.renderer.get();
  UISystem* ui = UISystem::Of(world);
  if (ui) ui->SetRenderer(m.renderer->UI());

  m.renderer->BeginFrame(world, m.pixelWidth, m.pixelHeight);
  world.Step(delta);
  m.renderer->EndFrame();
  const uint64_t stepped = SDL_GetPerformanceCounter();

  if (ui) ui->SetRenderer(nullptr);
  system->renderer = nullptr;
  m.renderer->Present(m.pixelWidth, m.pixelHeight);
  SDL_GL_SwapWindow(m.window);
  const uint64_t shown = SDL_GetPerformanceCounter();
  m.timings.Add(static_cast<double>(shown - start) / m.ticksPerSecond,
                static_cast<double>(stepped - start) / m.ticksPerSecond);
  ++m.framesRun;
  m.limiter.Wait();
  return !m.quit;
}

int64_t SdlShell::Run(World& world, int64_t frames) {
  const int64_t first = impl_->framesRun;
  while (frames < 0 || impl_->framesRun - first < frames)
    if (!Frame(world)) break;
  return impl_->framesRun - first;
}

bool SdlShell::Screenshot(const std::string& path) { return impl_->renderer->Screenshot(path); }

Renderer& SdlShell::GetRenderer() { return *impl_->renderer; }
GlRenderer& SdlShell::Gl() { return *impl_->renderer; }

int SdlShell::PixelWidth() const { return impl_->pixelWidth; }
int SdlShell::PixelHeight() const { return impl_->pixelHeight; }
bool SdlShell::Fullscreen() const { return impl_->fullscreen; }

void SdlShell::SetFullscreen(bool fullscreen) {
  Impl& m = *impl_;
  if (SDL_SetWindowFullscreen(m.window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::Warning(Str("[shell] cannot ", fullscreen ? "enter" : "leave", " full screen: ",
                     SDL_GetError()));
    return;
  }
  m.fullscreen = fullscreen;
}

void SdlShell::SetWindowSize(int width, int height) {
  if (width > 0 && height > 0) SDL_SetWindowSize(impl_->window, width, height);
}

bool SdlShell::Paused() const { return impl_->paused; }
bool SdlShell::QuitRequested() const { return impl_->quit; }

void SdlShell::RequestQuit() {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
}

bool SdlShell::VsyncActive() const { return impl_->vsync; }
const char* SdlShell::VideoDriver() const { return impl_->driver; }
int64_t SdlShell::FramesRun() const { return impl_->framesRun; }
const FrameTimings& SdlShell::Timings() const { return impl_->timings; }

}  // namespace carvex
