/*
 * Keeps one process-wide quality state behind a mutex. The setters settle on a level and hand it
 * to Apply, which replaces the current quality and raises the generation only when the values
 * really differ. Until a level is chosen, the ceiling limits what SetQualityLevel can reach.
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
  // Not recursive: a function holding it must not call another one here that locks it.
  std::mutex mutex;
  int level = QualitySettings::kHighestLevel;
  RenderQuality current = kLevels[QualitySettings::kHighestLevel];
  std::atomic<uint64_t> generation{1};
  bool chosen = false;
  int ceiling = QualitySettings::kHighestLevel;
};

// Built on first use, so calls made during static initialisation work too.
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

namespace {

// Sets the level with the state's lock held.
void Apply(State& s, int level, bool applyExpensiveChanges) {
  RenderQuality next = kLevels[level];
  // Going from Fantastic to Fast this way gives a 512 shadow map but keeps 4 samples.
  if (!applyExpensiveChanges) next.msaaSamples = s.current.msaaSamples;
  // Stored before the comparison, so the level is right even when the quality stays the same.
  s.level = level;
  if (next == s.current) return;
  s.current = next;
  // Raised after the new quality is stored and with the lock held, so a reader that sees the new
  // number gets the matching quality from Current.
  s.generation.fetch_add(1);
}

}  // namespace

void QualitySettings::SetQualityLevel(int level, bool applyExpensiveChanges) {
  if (level != Clamp(level))
    Log::Warning(Str("[quality] there is no quality level ", level, "; level ", Clamp(level), " is used"));
  level = Clamp(level);
  std::lock_guard lock(S().mutex);
  // With a ceiling of 2, asking for 5 sets 2.
  if (!S().chosen) level = std::min(level, S().ceiling);
  Apply(S(), level, applyExpensiveChanges);
}

void QualitySettings::Choose(int level) {
  if (level != Clamp(level))
    Log::Warning(Str("[quality] there is no quality level ", level, "; level ", Clamp(level), " is used"));
  std::lock_guard lock(S().mutex);
  // From here on the ceiling no longer limits any level, until Reset.
  S().chosen = true;
  Apply(S(), Clamp(level), true);
}

bool QualitySettings::Chosen() {
  std::lock_guard lock(S().mutex);
  return S().chosen;
}

int QualitySettings::Ceiling() {
  std::lock_guard lock(S().mutex);
  return S().ceiling;
}

bool QualitySettings::LowerCeiling(int level) {
  std::lock_guard lock(S().mutex);
  // Lowered even when a level was chosen, though the level in use then stays as it is.
  S().ceiling = std::min(S().ceiling, Clamp(level));
  if (S().chosen || S().level <= S().ceiling) return false;
  Apply(S(), S().ceiling, true);
  return true;
}

void QualitySettings::Reset() {
  std::lock_guard lock(S().mutex);
  S().chosen = false;
  S().ceiling = kHighestLevel;
  Apply(S(), kHighestLevel, true);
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
