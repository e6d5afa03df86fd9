// The browser build's entry point. The page (web/index.html) hands over the options from its
// address as command-line arguments, mounts the saved-progress folder on IndexedDB and starts
// main(); main boots the game exactly as the desktop executable does and gives the frame loop to
// the browser's animation frame (emscripten_set_main_loop), so nothing blocks. Saved progress is
// copied to IndexedDB whenever the settings database changed, and when the tab is hidden or closed.
//
// Trace lines (`--trace console`) go to the browser console with the prefix "CARVEX_TRACE ",
// which is how the browser tests read a run.

#include <emscripten.h>
#include <emscripten/html5.h>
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
};

WebGame* g_game = nullptr;

EM_JS(void, ConsoleLine, (int level, const char* text, int length), {
  const line = UTF8ToString(text, length);
  if (level >= 2) console.error(line); else if (level == 1) console.warn(line); else console.log(line);
});

// Log lines go to the browser console at their own level (errors as errors).
class ConsoleLogSink final : public LogSink {
 public:
  void Write(LogLevel level, std::string_view text) override {
    std::string line = Str("[", Log::LevelName(level), "] ", text);
    ConsoleLine(static_cast<int>(level), line.data(), static_cast<int>(line.size()));
  }
};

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

// Copies the in-memory data folder to IndexedDB in one transaction; a copy asked for while one
// runs follows it, so the last state always lands.
EM_JS(void, PersistData, (), {
  if (!Module.carvexSync) Module.carvexSync = { running: false, again: false };
  const s = Module.carvexSync;
  const run = () => {
    s.running = true;
    FS.syncfs(false, (err) => {
      s.running = false;
      if (err) console.warn('carvex: saving progress to IndexedDB failed: ' + err);
      else Module.carvexSaved = (Module.carvexSaved || 0) + 1;
      if (s.again) { s.again = false; run(); }
    });
  };
  if (s.running) s.again = true; else run();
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

EM_JS(void, PublishFrameTimes, (double median, double p99, double max, double interval, int frames), {
  Module.carvexFrameTimes = { median: median, p99: p99, max: max, interval: interval, frames: frames };
});

struct Spread {
  double median = 0, p99 = 0, max = 0;
  size_t count = 0;
};

// The spread of the recorded samples, without the first frames (the boot) unless the ring wrapped.
Spread SpreadOf(const std::array<float, WebGame::kFrameSamples>& samples, size_t recorded) {
  constexpr size_t kBootFrames = 30;
  const size_t n = std::min(recorded, WebGame::kFrameSamples);
  const size_t first = recorded > n ? 0 : std::min(n, kBootFrames);
  std::vector<float> ms(samples.begin() + first, samples.begin() + n);
  if (ms.empty()) return {};
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)], ms.back(), ms.size()};
}

// Frame work (median, 99th percentile, slowest) and the median time between two frames, to the
// trace, the console and the page.
void ReportFrameTimes(const WebGame& game) {
  const Spread work = SpreadOf(game.frameMs, game.frameCount);
  const Spread interval = SpreadOf(game.intervalMs, game.frameCount);
  if (work.count == 0) return;
  Trace::Emit("frame_times", {{"frames", static_cast<int64_t>(work.count)}, {"median_ms", work.median},
                              {"p99_ms", work.p99}, {"max_ms", work.max}, {"interval_ms", interval.median}});
  std::printf("carvex: frame work %.2f ms median, %.2f ms p99, %.2f ms slowest; a frame every %.2f ms (%zu frames)\n",
              work.median, work.p99, work.max, interval.median, work.count);
  PublishFrameTimes(work.median, work.p99, work.max, interval.median, static_cast<int>(work.count));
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
  std::printf("carvex: web run of %lld frames, %.2f s game time, %zu objects\n",
              static_cast<long long>(world.GetTime().FrameCount()), world.GetTime().Now(),
              world.ObjectCount());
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
  const double start = emscripten_get_now();
  const bool going = game.shell->Frame(game.app->GetWorld());
  const size_t slot = game.frameCount++ % WebGame::kFrameSamples;
  game.frameMs[slot] = static_cast<float>(emscripten_get_now() - start);
  game.intervalMs[slot] = static_cast<float>(game.lastFrameStart > 0 ? start - game.lastFrameStart : 0.0);
  game.lastFrameStart = start;
  if (!going) {
    Finish(game);
    return;
  }
  if (game.framesLeft > 0) --game.framesLeft;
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
    std::fprintf(stderr, "carvex: %s\n", error.c_str());
    return 2;
  }
  Log::SetSink(std::make_shared<ConsoleLogSink>());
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
  game->shell = SdlShell::Open(so);
  if (!game->shell) {
    std::fprintf(stderr, "carvex: WebGL2 is not available in this browser\n");
    return 1;
  }
  Paths::SetPlatform(PlatformKind::Web);

  if (!options->script.empty()) {
    game->script = ScriptedInput::FromFile(options->script, error);
    if (!game->script) {
      std::fprintf(stderr, "carvex: %s\n", error.c_str());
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
  if (!game->app->Boot()) return 1;
  game->measurer = MakeFontMeasurer();
  if (auto* ui = world.GetSystem<UISystem>()) ui->SetTextMeasurer(game->measurer.get());
  if (!StartRequestedPreview(*game->app, *options)) return 1;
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
