/*
 * Keeps one process-wide quality level and the settings it led to, behind a mutex. SetQualityLevel
 * is the only writer; renderers can poll Generation without the lock and call Current when it has
 * moved.
 */
#include "engine/render/quality_settings.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "engine/core/log.h"

namespace carvex {
namespace {

// Shadow map edge and samples per level: the lower levels give up the shadows' detail first,
// then the multisampling, then the shadows themselves.
constexpr RenderQuality kLevels[QualitySettings::kLevelCount] = {
    {0, 1},     // Fastest
    {512, 1},   // Fast
    {1024, 1},  // Simple
    {1024, 2},  // Good
    {2048, 2},  // Beautiful
    {2048, 4},  // Fantastic
};

struct State {
  std::mutex mutex;
  int level = QualitySettings::kHighestLevel;
  RenderQuality current = kLevels[QualitySettings::kHighestLevel];
  std::atomic<uint64_t> generation{1};
};

State& S() {
  static State state;
  return state;
}

int Clamp(int level) { return std::clamp(level, 0, QualitySettings::kHighestLevel); }

}  // namespace

int QualitySettings::GetQualityLevel() {
  std::lock_guard lock(S().mutex);
  return S().level;
}

void QualitySettings::SetQualityLevel(int level, bool applyExpensiveChanges) {
  if (level != Clamp(level))
    Log::Warning(Str("[quality] there is no quality level ", level, "; level ", Clamp(level), " is used"));
  level = Clamp(level);
  std::lock_guard lock(S().mutex);
  RenderQuality next = kLevels[level];
  // Going from level 5 to 3 this way gives {1024, 4}: level 3's shadows with the old samples.
  if (!applyExpensiveChanges) next.msaaSamples = S().current.msaaSamples;
  S().level = level;
  // The level can change while the settings do not: going from {1024, 1} at level 2 to level 3
  // without expensive changes keeps {1024, 1}, so renderers have nothing to rebuild.
  if (next == S().current) return;
  S().current = next;
  // Raised after the new values are stored, so whoever sees the new number reads settings at least
  // as new.
  S().generation.fetch_add(1);
}

RenderQuality QualitySettings::Current() {
  std::lock_guard lock(S().mutex);
  return S().current;
}

RenderQuality QualitySettings::ForLevel(int level) { return kLevels[Clamp(level)]; }

uint64_t QualitySettings::Generation() { return S().generation.load(); }

const char* QualitySettings::LevelName(int level) {
  static constexpr const char* kNames[kLevelCount] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
  return kNames[Clamp(level)];
}

}  // namespace carvex
