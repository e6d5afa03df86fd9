/*
 * Plays levels with the bot as the game's input and gathers the outcome in an AutoplayReport. The
 * seed and the player reset come before the App is built; then boot, preview, bot and systems
 * follow, and the app is stepped until the tally is done, the app asks to quit or a level uses up
 * its frames. The App sits in a block of its own, so it is gone before its data folder is removed.
 */
#include "autoplay/autoplay_run.h"

#include <atomic>
#include <chrono>
#include <filesystem>

#include <unistd.h>

#include "autoplay/autoplay_bot.h"
#include "autoplay/input_recorder.h"
#include "engine/core/random.h"
#include "engine/core/trace.h"
#include "engine/scene/world.h"
#include "game/app/app.h"
#include "game/app/preview_mode.h"
#include "game/progress/player_service.h"

namespace autoplay {

int AutoplayReport::Wins() const {
  int wins = 0;
  for (const LevelResult& r : results) wins += r.won ? 1 : 0;
  return wins;
}

AutoplayReport RunAutoplay(const AutoplayOptions& options) {
  AutoplayReport report;
  const auto began = std::chrono::steady_clock::now();
  static std::atomic<int> serial{0};
  std::filesystem::path dataDir = options.dataDir;
  const bool ownData = dataDir.empty();
  if (ownData) {
    dataDir = std::filesystem::temp_directory_path() /
              ("carvex_autoplay_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
    // Process ids come round again, so a folder of this name may be left from an earlier process;
    // its files must not leak into this run.
    std::filesystem::remove_all(dataDir);
  }
  carvex::Random::Global().Seed(options.seed);
  PlayerService::Instance().ResetRunState();
  {
    carvex::AppOptions appOptions;
    appOptions.assetRoot = options.assetRoot;
    appOptions.dataDir = dataDir.string();
    appOptions.frameDelta = options.frameDelta;
    carvex::App app(std::move(appOptions));
    carvex::World& world = app.GetWorld();
    if (options.traceWriter) {
      carvex::Trace::SetWriter(options.traceWriter);
      // Both clocks hold a reference to the world, so they are reset below while the app still
      // exists.
      carvex::Trace::SetClock([&world] { return world.GetTime().FrameCount(); },
                              [&world] { return world.GetTime().Now(); });
    }
    if (app.Boot() && carvex::StartPreview(app, {.tableTemplate = {}, .level = options.startLevel})) {
      report.booted = true;
      AutoplayBot bot(world, {.skill = options.skill, .seed = options.seed});
      world.SetInputSource(&bot);
      if (!options.recordPath.empty()) world.AddSystem<InputRecorder>(options.recordPath);
      LevelTally& tally = world.AddSystem<LevelTally>(options.levels, options.onLevel);
      int64_t levelFrames = 0;
      size_t seen = 0;
      while (!tally.Done() && !app.QuitRequested()) {
        app.Step();
        ++report.frames;
        if (tally.Results().size() != seen) {
          seen = tally.Results().size();
          // The limit is per level, so each new result restarts the count; the default of 60 * 180
          // gives 10800 frames, three minutes at 60 frames a second.
          levelFrames = 0;
        } else if (++levelFrames > options.maxFramesPerLevel) {
          report.stalled = true;
          break;
        }
      }
      report.results = tally.Results();
      report.gameSeconds = world.GetTime().Now();
      // The bot ends with this block, so the world has to drop its pointer first.
      world.SetInputSource(nullptr);
    }
    if (options.traceWriter) {
      carvex::Trace::SetWriter({});
      carvex::Trace::SetClock({}, {});
    }
  }
  if (ownData) {
    std::error_code ignored;
    // The error-code overload keeps a failed clean-up from throwing and losing the finished
    // report.
    std::filesystem::remove_all(dataDir, ignored);
  }
  report.realSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  return report;
}

}  // namespace autoplay
