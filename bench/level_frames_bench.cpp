// Frame times of a rendered level: the real game in a window (SDL's offscreen driver unless a
// display is asked for), booted through the launch chain, level 1 played by a tap script
// (bench/level1_taps.txt) or by the autoplay bot at full skill, every frame drawn by the GL
// renderer and timed on the main thread. Counters: the median, p99 and slowest frame of the level
// (from the frame its state turns Start to its result) in milliseconds of wall time, of the
// process's processor time (on a machine shared with other work it shows the frame's own cost)
// and of the main thread's processor time (what a first use costs: it leaves out the rasteriser
// threads), the slowest frame's number and the slowest frame's ratio to the median. Frames are
// stepped by a fixed 1/60 s, so every run plays the same level the same way.
//   level_frames_bench [--benchmark_...]
//   CARVEX_BENCH_INPUT=FILE plays another tap script, =bot lets the bot play (its planning then
//   counts in the frames it plans in);
//   CARVEX_FRAME_TIMES=FILE writes every frame's number, wall, process and main-thread time, one
//   frame per line;
//   CARVEX_BENCH_TRACE=FILE writes the game's trace, to find what happened in a slow frame;
//   CARVEX_BENCH_WINDOW=WxH draws another window size (default 540x960);
//   CARVEX_BENCH_QUALITY=auto lets the automatic quality fit the level to the machine, =N holds
//   level N (default: the game's own start, level 5 with none stored).

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "autoplay/autoplay_bot.h"
#include "autoplay/level_tally.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/host/desktop_host.h"
#include "engine/input/input_script.h"
#include "engine/platform/sdl/sdl_shell.h"
#include "engine/render/gl/font_text_measurer.h"
#include "engine/render/quality_settings.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_system.h"
#include "game/app/app.h"
#include "game/gameplay/game_mgr.h"

namespace {

using namespace carvex;
namespace fs = std::filesystem;

// Processor time of the whole process (the GL driver rasterises on threads of its own), so a busy
// machine's waits do not count as the frame's work.
double ProcessMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// Processor time of the calling thread: the game's own work and the driver's work on the main
// thread (command building, shader variants compiled on first use, texture uploads), without the
// rasteriser threads, whose share grows with the window's pixels rather than with what is new.
double ThreadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double At(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

void RenderedLevel(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // Scripted taps by default: the bot plans each flight inside the frame it lands in (tens of
  // milliseconds of its own), which would be measured as the game's.
  const char* input = std::getenv("CARVEX_BENCH_INPUT");
  const std::string inputName = input && *input ? input : CARVEX_SOURCE_DIR "/bench/level1_taps.txt";
  const bool useBot = inputName == "bot";
  std::optional<ScriptedInput> script;
  if (!useBot) {
    std::string error;
    script = ScriptedInput::FromFile(inputName, error);
    if (!script) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
  Log::SetMinLevel(LogLevel::Warning);

  for (auto _ : state) {
    std::string folder = (fs::temp_directory_path() / "carvex-frames-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
      state.SkipWithError("no temp folder");
      return;
    }
    ShellOptions so;
    so.width = 540;
    so.height = 960;
    if (const char* window = std::getenv("CARVEX_BENCH_WINDOW"))
      if (std::optional<WindowSize> size = ParseWindowSize(window)) {
        so.width = size->width;
        so.height = size->height;
      }
    QualitySettings::Reset();
    const char* quality = std::getenv("CARVEX_BENCH_QUALITY");
    so.autoQuality = quality && std::string_view(quality) == "auto";
    if (quality && !so.autoQuality) QualitySettings::Choose(std::atoi(quality));
    so.fixedFrameDelta = 1.0 / 60.0;
    so.frameRateLimit = 0;
    so.vsync = false;
    std::unique_ptr<SdlShell> shell = SdlShell::Open(so);
    if (!shell) {
      state.SkipWithError("no window");
      return;
    }
    DesktopHost host;
    AppOptions options;
    options.assetRoot = CARVEX_SOURCE_DIR;
    options.dataDir = folder;
    options.hostBridge = &host;
    App app(std::move(options));
    World& world = app.GetWorld();
    if (const char* trace = std::getenv("CARVEX_BENCH_TRACE"); trace && Trace::OpenFile(trace))
      Trace::SetClock([&world] { return world.GetTime().FrameCount(); }, [&world] { return world.GetTime().Now(); });
    if (!app.Boot()) {
      state.SkipWithError("boot failed");
      return;
    }
    FontTextMeasurer measurer;
    if (auto* ui = world.GetSystem<UISystem>()) ui->SetTextMeasurer(&measurer);
    autoplay::AutoplayBot bot(world, autoplay::BotSettings{.skill = 1.0, .seed = 1});
    std::optional<ScriptedInput> taps = script;
    if (useBot) world.SetInputSource(&bot);
    else world.SetInputSource(&*taps);
    auto& tally = world.AddSystem<autoplay::LevelTally>(1);

    std::vector<double> levelFrames, levelCpu, levelMain, allCpu, allMain;
    bool playing = false;
    int64_t frame = 0, slowestFrame = 0, firstPlayed = 0;
    double slowest = 0;
    std::vector<double> all;
    while (!tally.Done() && frame < 6000) {
      const auto start = std::chrono::steady_clock::now();
      const double cpuStart = ProcessMs();
      const double mainStart = ThreadMs();
      if (!shell->Frame(world)) break;
      const double mainMs = ThreadMs() - mainStart;
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      const double cpu = ProcessMs() - cpuStart;
      ++frame;
      all.push_back(ms);
      allCpu.push_back(cpu);
      allMain.push_back(mainMs);
      GameMgr* mgr = GameMgr::Instance();
      if (!playing && mgr && mgr->_GameState == GameState::Start) {
        playing = true;
        firstPlayed = frame;
      }
      if (playing) {
        levelFrames.push_back(ms);
        levelCpu.push_back(cpu);
        levelMain.push_back(mainMs);
        if (ms > slowest) {
          slowest = ms;
          slowestFrame = frame;
        }
      }
    }
    world.SetInputSource(nullptr);
    Trace::Close();
    if (const char* out = std::getenv("CARVEX_FRAME_TIMES")) {
      std::ofstream file(out);
      for (size_t i = 0; i < all.size(); ++i) file << i + 1 << ' ' << all[i] << ' ' << allCpu[i] << ' ' << allMain[i] << '\n';
    }
    const double median = At(levelFrames, 0.5);
    state.counters["median_ms"] = median;
    state.counters["p99_ms"] = At(levelFrames, 0.99);
    state.counters["max_ms"] = slowest;
    state.counters["max_over_median"] = median > 0 ? slowest / median : 0;
    const double cpuMedian = At(levelCpu, 0.5);
    const double cpuMax = levelCpu.empty() ? 0 : *std::max_element(levelCpu.begin(), levelCpu.end());
    state.counters["cpu_median_ms"] = cpuMedian;
    state.counters["cpu_p99_ms"] = At(levelCpu, 0.99);
    state.counters["cpu_max_ms"] = cpuMax;
    state.counters["cpu_max_over_median"] = cpuMedian > 0 ? cpuMax / cpuMedian : 0;
    const double mainMedian = At(levelMain, 0.5);
    const auto mainMax = std::max_element(levelMain.begin(), levelMain.end());
    state.counters["main_median_ms"] = mainMedian;
    state.counters["main_p99_ms"] = At(levelMain, 0.99);
    state.counters["main_max_ms"] = mainMax == levelMain.end() ? 0 : *mainMax;
    state.counters["main_max_over_median"] =
        mainMedian > 0 && mainMax != levelMain.end() ? *mainMax / mainMedian : 0;
    state.counters["main_slowest_frame"] =
        mainMax == levelMain.end() ? 0 : static_cast<double>(firstPlayed + (mainMax - levelMain.begin()));
    state.counters["slowest_frame"] = static_cast<double>(slowestFrame);
    state.counters["level_frames"] = static_cast<double>(levelFrames.size());
    state.counters["first_level_frame"] = static_cast<double>(firstPlayed);
    state.counters["won"] = tally.Results().empty() ? 0 : tally.Results()[0].won;
    state.counters["quality_at_end"] = QualitySettings::GetQualityLevel();
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
}

}  // namespace

BENCHMARK(RenderedLevel)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
