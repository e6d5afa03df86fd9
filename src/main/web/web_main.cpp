// The browser build's entry point. The page (web/index.html) hands over the options from its
// address as command-line arguments, mounts the saved-progress folder on IndexedDB and starts
// main(); main boots the game exactly as the desktop executable does and gives the frame loop to
// the browser's animation frame (emscripten_set_main_loop), so nothing blocks. Saved progress is
// copied to IndexedDB (by the page's store) whenever the data folder changed, and when the tab is
// hidden or closed. The page sizes the canvas to the window and tells the game through
// carvex_web_resize; what stops the start (bad options, no WebGL2) is shown in the page's panel.
//
// Trace lines (`--trace console`) go to the browser console with the prefix "CARVEX_TRACE ",
// which is how the browser tests read a run.

#include <emscripten.h>
#include <emscripten/html5.h>
#include <GLES3/gl3.h>
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/random.h"
#include "engine/core/trace.h"
#include "engine/host/desktop_host.h"
#include "engine/input/input_script.h"
#include "engine/platform/sdl/sdl_shell.h"
#include "engine/scene/world.h"
#include "engine/ui/text_measurer.h"
#include "engine/ui/ui_system.h"
#include "framework/webfetch/fetch_web_transport.h"
#include "autoplay/autoplay_bot.h"
#include "autoplay/input_recorder.h"
#include "autoplay/level_tally.h"
#include "game/app/app.h"
#include "game/app/preview_mode.h"
#include "game/gameplay/game_mgr.h"
#include "main/options.h"
#include "main/windowed_run.h"

namespace {

using namespace carvex;

constexpr const char* kDataDir = "/data";

// Everything the frame loop needs lives here for the life of the page.
struct WebGame {
  Options options;
  std::unique_ptr<SdlShell> shell;
  std::unique_ptr<DesktopHost> host;
  std::optional<ScriptedInput> script;
  std::unique_ptr<App> app;
  std::unique_ptr<TextMeasurer> measurer;
  std::unique_ptr<autoplay::AutoplayBot> bot;
  autoplay::LevelTally* tally = nullptr;
  int64_t framesLeft = -1;
  bool finished = false;
  // What the data folder looked like at the last copy to IndexedDB.
  unsigned long long dataStamp = 0;
  int framesSinceCheck = 0;
  // Time spent in each frame's work (game, physics, drawing; not the wait for the browser's next
  // animation frame), in milliseconds: the last kFrameSamples frames.
  static constexpr size_t kFrameSamples = 8192;
  std::array<float, kFrameSamples> frameMs{};
  // And the time from one animation frame to the next.
  std::array<float, kFrameSamples> intervalMs{};
  size_t frameCount = 0;
  double lastFrameStart = 0;
  // Every kGpuSampleEvery-th frame waits for the browser's GPU process to finish drawing it: WebGL
  // calls only queue commands for that process, so the frame work above leaves the drawing out.
  // (glFinish is not enough: Chromium answers it once the commands are handed to the driver. A
  // one-pixel read of the finished frame has to wait for its pixels.) Those frames' work
  // including the wait, in milliseconds.
  static constexpr size_t kGpuSampleEvery = 8;
  std::array<float, kFrameSamples / kGpuSampleEvery> gpuFrameMs{};
  size_t gpuFrameCount = 0;
  // The first won level asks the browser to keep the site's storage (once).
  bool askedToPersist = false;
  bool sawMainScene = false;
};

WebGame* g_game = nullptr;

EM_JS(void, ConsoleLine, (int level, const char* text, int length), {
  const line = UTF8ToString(text, length);
  if (level >= 2) console.error(line); else if (level == 1) console.warn(line); else console.log(line);
});

// Log lines go to the browser console at their own level (errors as errors). As on the desktop
// terminal, information lines only with --verbose.
class ConsoleLogSink final : public LogSink {
 public:
  explicit ConsoleLogSink(LogLevel least) : least_(least) {}
  void Write(LogLevel level, std::string_view text) override {
    if (level < least_) return;
    std::string line = Str("[", Log::LevelName(level), "] ", text);
    ConsoleLine(static_cast<int>(level), line.data(), static_cast<int>(line.size()));
  }

 private:
  LogLevel least_;
};

// What keeps the game from starting, in the page's error panel: `kind` picks the panel's words
// and whether a retry makes sense ("args", "webgl", "start"); `detail` is the game's own reason.
EM_JS(void, ShowStartError, (const char* kind, const char* detail), {
  const k = UTF8ToString(kind), d = UTF8ToString(detail);
  console.error("carvex: " + d);
  if (Module.carvexShowError) Module.carvexShowError(k, d);
});

// Sum of sizes and modification times of the data folder's files, its subfolders included (the
// downloaded resources): a cheap way to tell that something was written since the last copy to
// IndexedDB.
unsigned long long DataStamp(const std::string& folder = kDataDir) {
  unsigned long long stamp = 0;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      if (entry->d_name[0] == '.') continue;
      const std::string file = folder + "/" + entry->d_name;
      struct stat st {};
      if (stat(file.c_str(), &st) != 0) continue;
      if (S_ISDIR(st.st_mode))
        stamp += DataStamp(file) * 31;
      else
        stamp += static_cast<unsigned long long>(st.st_size) * 1000003ULL + static_cast<unsigned long long>(st.st_mtime);
    }
    closedir(dir);
  }
  return stamp;
}

// Copies the changed files of the data folder to IndexedDB in one transaction (the page's store,
// web/index.html: it reopens the database when the browser closed it, and says on the page when
// progress cannot be kept).
EM_JS(void, PersistData, (), {
  if (Module.carvexStore) Module.carvexStore.save();
});

// The first won level: the browser is asked not to evict the saved progress under storage pressure.
EM_JS(void, AskToPersistStorage, (), {
  if (navigator.storage && navigator.storage.persist) {
    navigator.storage.persist().then((granted) => { Module.carvexPersisted = granted; },
                                      () => { Module.carvexPersisted = false; });
  }
});

// The browser's languages (navigator.languages), most wanted first, one a line, into `out`.
EM_JS(void, BrowserLanguages, (char* out, int size), {
  const nav = typeof navigator !== "undefined" ? navigator : {};
  const list = nav.languages && nav.languages.length ? Array.from(nav.languages) : [nav.language || ""];
  stringToUTF8(list.slice(0, 16).join("\n"), out, size);
});

std::vector<std::string> SystemLanguages() {
  char text[512] = {};
  BrowserLanguages(text, sizeof text);
  std::vector<std::string> out;
  for (std::string_view rest(text); !rest.empty();) {
    const size_t end = std::min(rest.find('\n'), rest.size());
    if (end > 0) out.emplace_back(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  return out;
}

EM_JS(void, MarkPage, (int started), {
  if (started) Module.carvexStarted = true; else Module.carvexFinished = true;
});

// When the first frame was drawn and when the main scene was there (milliseconds since the page
// began to load), for the start-up numbers.
EM_JS(void, MarkTime, (int mainScene), {
  if (mainScene) Module.carvexMainSceneMs = performance.now(); else Module.carvexFirstFrameMs = performance.now();
});

EM_JS(void, PublishFrameTimes, (double median, double p99, double max, double interval, int frames,
                                double gpuMedian, double gpuP99, int gpuFrames), {
  Module.carvexFrameTimes = { median: median, p99: p99, max: max, interval: interval, frames: frames,
                              withGpu: { median: gpuMedian, p99: gpuP99, frames: gpuFrames } };
});

struct Spread {
  double median = 0, p99 = 0, max = 0;
  size_t count = 0;
};

// The spread of the recorded samples, without the first frames (the boot) unless the ring wrapped.
template <size_t N>
Spread SpreadOf(const std::array<float, N>& samples, size_t recorded, size_t bootSamples = 30) {
  const size_t n = std::min(recorded, N);
  const size_t first = recorded > n ? 0 : std::min(n, bootSamples);
  std::vector<float> ms(samples.begin() + first, samples.begin() + n);
  if (ms.empty()) return {};
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)], ms.back(), ms.size()};
}

// Frame work (median, 99th percentile, slowest), the same for the sampled frames that waited for
// the GPU process, and the median time between two frames, to the trace, the log and the page.
void ReportFrameTimes(const WebGame& game) {
  const Spread work = SpreadOf(game.frameMs, game.frameCount);
  const Spread interval = SpreadOf(game.intervalMs, game.frameCount);
  const Spread gpu = SpreadOf(game.gpuFrameMs, game.gpuFrameCount, 30 / WebGame::kGpuSampleEvery);
  if (work.count == 0) return;
  Trace::Emit("frame_times", {{"frames", static_cast<int64_t>(work.count)}, {"median_ms", work.median},
                              {"p99_ms", work.p99}, {"max_ms", work.max}, {"interval_ms", interval.median},
                              {"gpu_frames", static_cast<int64_t>(gpu.count)}, {"with_gpu_median_ms", gpu.median},
                              {"with_gpu_p99_ms", gpu.p99}});
  Log::Info(Str("web: frame work ", work.median, " ms median, ", work.p99, " ms p99, ", work.max,
                " ms slowest; with the GPU process's drawing ", gpu.median, " ms median, ", gpu.p99,
                " ms p99 (", gpu.count, " frames); a frame every ", interval.median, " ms (", work.count,
                " frames)"));
  PublishFrameTimes(work.median, work.p99, work.max, interval.median, static_cast<int>(work.count), gpu.median,
                    gpu.p99, static_cast<int>(gpu.count));
}

// Returns once the browser's GPU process has drawn everything asked of it so far: a one-pixel read
// of the canvas has to wait for its pixels.
void WaitForDrawing() {
  GLint bound = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &bound);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  unsigned char pixel[4];
  glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(bound));
}

void CheckData(WebGame& game, bool force) {
  const unsigned long long stamp = DataStamp();
  if (force || stamp != game.dataStamp) {
    game.dataStamp = stamp;
    PersistData();
  }
}

void Finish(WebGame& game) {
  if (game.finished) return;
  game.finished = true;
  World& world = game.app->GetWorld();
  world.NotifyAppQuit();
  CheckData(game, true);
  ReportFrameTimes(game);
  Trace::Emit("run_end", {{"frames", world.GetTime().FrameCount()},
                          {"physics_steps", world.GetTime().PhysicsStepCount()}});
  Log::Info(Str("web: run of ", world.GetTime().FrameCount(), " frames, ", world.GetTime().Now(),
                " s game time, ", world.ObjectCount(), " objects"));
  MarkPage(0);
  emscripten_cancel_main_loop();
}

void FrameCallback(void*) {
  WebGame& game = *g_game;
  if (game.finished) return;
  if (game.framesLeft == 0 || game.app->QuitRequested() || (game.tally && game.tally->Done())) {
    Finish(game);
    return;
  }
  // A sampled frame first waits for what the GPU process still draws of earlier frames, so that
  // its own wait counts only its own drawing.
  const bool sampled = game.frameCount % WebGame::kGpuSampleEvery == 0;
  if (sampled) WaitForDrawing();
  const double start = emscripten_get_now();
  const bool going = game.shell->Frame(game.app->GetWorld());
  const double worked = emscripten_get_now() - start;
  if (sampled) {
    WaitForDrawing();
    game.gpuFrameMs[game.gpuFrameCount++ % game.gpuFrameMs.size()] = static_cast<float>(emscripten_get_now() - start);
  }
  const size_t slot = game.frameCount++ % WebGame::kFrameSamples;
  game.frameMs[slot] = static_cast<float>(worked);
  game.intervalMs[slot] = static_cast<float>(game.lastFrameStart > 0 ? start - game.lastFrameStart : 0.0);
  game.lastFrameStart = start;
  if (!going) {
    Finish(game);
    return;
  }
  if (game.framesLeft > 0) --game.framesLeft;
  if (game.frameCount == 1) MarkTime(0);
  if (!game.askedToPersist) {
    if (const GameMgr* mgr = GameMgr::Instance()) {
      if (!game.sawMainScene) {
        game.sawMainScene = true;
        MarkTime(1);
      }
      if (mgr->_GameState == GameState::Win) {
        game.askedToPersist = true;
        AskToPersistStorage();
      }
    }
  }
  if (++game.framesSinceCheck >= 30) {
    game.framesSinceCheck = 0;
    CheckData(game, false);
  }
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  // A hidden tab may be closed without another word: keep what was saved.
  if (e->hidden && g_game) CheckData(*g_game, true);
  return EM_FALSE;
}

const char* OnBeforeUnload(int, const void*, void*) {
  if (g_game) CheckData(*g_game, true);
  return nullptr;
}

DesktopAdMode AdMode(const std::string& name) {
  return DesktopAdModeNamed(name).value_or(DesktopAdMode::NoAdNetwork);
}

}  // namespace

// The page calls this when the canvas got a new size (CSS pixels; the drawable follows at the
// screen's pixel density): the game's screen size follows and its forms lay themselves out again,
// as after a desktop window's resize.
extern "C" EMSCRIPTEN_KEEPALIVE void carvex_web_resize(int width, int height) {
  if (g_game && g_game->shell) g_game->shell->SetWindowSize(width, height);
}

// The page calls this to tap at a point of the canvas (bottom-left origin, pixels) — the same
// path a finger takes, for the browser tests' scripted taps.
extern "C" EMSCRIPTEN_KEEPALIVE void carvex_web_tap(float x, float y) {
  if (!g_game || !g_game->app) return;
  Input& input = g_game->app->GetWorld().GetInput();
  input.EnqueueTap(Vec2(x, y));
}

int main(int argc, char** argv) {
  std::string error;
  std::optional<Options> options = ParseOptions(argc, argv, error);
  if (!options) {
    ShowStartError("args", error.c_str());
    return 2;
  }
  Log::SetSink(std::make_shared<ConsoleLogSink>(options->verbose ? LogLevel::Info : LogLevel::Warning));
  auto* game = new WebGame();  // lives as long as the page
  g_game = game;
  game->options = *options;
  if (options->seedGiven) Random::Global().Seed(options->seed);

  ShellOptions so;
  if (!options->window.empty()) {
    if (std::optional<WindowSize> size = ParseWindowSize(options->window)) {
      so.width = size->width;
      so.height = size->height;
    }
  }
  so.api = GraphicsApi::OpenGLES30;
  so.vsync = false;         // the browser's animation frame paces the loop
  so.frameRateLimit = 0;
  so.resizable = false;
  so.allowOffscreen = true;
  if (options->frames >= 0) so.fixedFrameDelta = 1.0 / 60.0;
  // Played in real time, the quality fits the machine (a browser's software GL is SwiftShader).
  so.autoQuality = options->frames < 0;
  game->shell = SdlShell::Open(so);
  if (!game->shell) {
    ShowStartError("webgl", "WebGL 2 is not available in this browser");
    return 1;
  }
  Paths::SetPlatform(PlatformKind::Web);

  if (!options->script.empty()) {
    game->script = ScriptedInput::FromFile(options->script, error);
    if (!game->script) {
      ShowStartError("args", error.c_str());
      return 2;
    }
  }
  DesktopHostSettings hostSettings;
  hostSettings.mode = AdMode(options->ads);
  game->host = std::make_unique<DesktopHost>(hostSettings);

  AppOptions appOptions;
  appOptions.assetRoot = "/";
  appOptions.dataDir = kDataDir;
  appOptions.frameDelta = 1.0 / 60.0;
  appOptions.hostBridge = game->host.get();
  appOptions.webTransport = std::make_unique<FetchWebTransport>();
  // Resource updates (`--update-url`) download through the browser's fetch too, polled each frame.
  appOptions.updateUrl = options->updateUrl;
  appOptions.language = options->lang;
  appOptions.systemLanguages = SystemLanguages();
  appOptions.updateTransport = [] { return std::make_unique<FetchWebTransport>(); };
  appOptions.input = game->script ? &*game->script : nullptr;
  appOptions.audioDevice = OpenWindowAudio();
  game->app = std::make_unique<App>(std::move(appOptions));
  World& world = game->app->GetWorld();

  if (!options->trace.empty()) {
    Trace::SetWriter([](const std::string& line) {
      std::printf("CARVEX_TRACE %s\n", line.c_str());
      std::fflush(stdout);
    });
    Trace::SetClock([&world] { return world.GetTime().FrameCount(); },
                    [&world] { return world.GetTime().Now(); });
  }
  Trace::Emit("run_start", {{"mode", "web"}, {"frames", options->frames}, {"host", "desktop"}});
  if (!game->app->Boot()) {
    ShowStartError("start", "the game's files could not be loaded (the lines above tell which)");
    return 1;
  }
  game->measurer = MakeFontMeasurer();
  if (auto* ui = world.GetSystem<UISystem>()) ui->SetTextMeasurer(game->measurer.get());
  if (!StartRequestedPreview(*game->app, *options)) {
    ShowStartError("args", "the preview asked for in the address cannot be shown (see the line above)");
    return 1;
  }
  // The bot and the level count, as on the desktop (see src/autoplay).
  if (options->autoplay) {
    game->bot = std::make_unique<autoplay::AutoplayBot>(
        world, autoplay::BotSettings{
                   .skill = options->autoplaySkill, .seed = options->seed, .reaction = options->autoplayReaction});
    world.SetInputSource(game->bot.get());
  }
  if (options->autoplay || options->levels > 0) {
    game->tally = &world.AddSystem<autoplay::LevelTally>(options->levels, [](const autoplay::LevelResult& r) {
      std::printf("carvex: %s\n", autoplay::SummaryLine(r).c_str());
      std::fflush(stdout);
    });
  }
  game->framesLeft = options->frames;
  game->dataStamp = DataStamp();
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
  emscripten_set_beforeunload_callback(nullptr, OnBeforeUnload);
  MarkPage(1);
  emscripten_set_main_loop_arg(FrameCallback, game, 0, false);
  return 0;
}
