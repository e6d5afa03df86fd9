#pragma once
// RunAutoplay: the bot playing levels headless in this process, start to end, for tests, the
// difficulty check and long soaks. It boots the game on its real launch scene with a data folder
// of its own, lays out `startLevel` (the content preview until the startup chain opens the main
// scene itself), lets the bot play until `levels` levels have ended, and reports each level.
//
//   autoplay::AutoplayOptions options;
//   options.levels = 30;
//   autoplay::AutoplayReport report = autoplay::RunAutoplay(options);
//   for (const autoplay::LevelResult& r : report.results) std::puts(SummaryLine(r).c_str());

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "autoplay/level_tally.h"

namespace autoplay {

struct AutoplayOptions {
  int startLevel = 1;
  int levels = 1;        ///< levels to play to their end (a lost level played again counts again)
  double skill = 1.0;    ///< 0..1
  uint64_t seed = 1;     ///< the game's seed (`--seed`); the bot's own generator follows from it
  std::string assetRoot; ///< folder holding "Assets/"; empty: the current one
  std::string dataDir;   ///< empty: a fresh folder under the system's temp folder, removed after
  double frameDelta = 1.0 / 60.0;
  /// Frames a single level may take before the run gives up on it.
  int64_t maxFramesPerLevel = 60 * 180;
  /// Called with each level's result as it ends.
  std::function<void(const LevelResult&)> onLevel;
  /// Writes the run's input here in the `--script` format when not empty.
  std::string recordPath;
  /// Receives the run's trace lines when set.
  std::function<void(const std::string&)> traceWriter;
};

struct AutoplayReport {
  std::vector<LevelResult> results;
  bool booted = false;
  bool stalled = false;      ///< a level ran out of frames
  int64_t frames = 0;
  double gameSeconds = 0.0;
  double realSeconds = 0.0;  ///< wall-clock time the run took
  int Wins() const;
};

AutoplayReport RunAutoplay(const AutoplayOptions& options);

}  // namespace autoplay
