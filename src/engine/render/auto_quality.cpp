/*
 * Lowers the ceiling that QualitySettings keeps on the graphics level, first by the renderer's
 * name and then by measured frame times. Start makes the one-time cut for a software rasteriser;
 * OnFrame sums frame times and judges them when a window is full. Both leave a chosen level alone.
 */
#include "engine/render/auto_quality.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "engine/core/log.h"
#include "engine/render/quality_settings.h"

namespace carvex {

bool AutoQuality::IsSoftwareRasteriser(std::string_view renderer) {
  std::string lower(renderer);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (std::string_view name : {"llvmpipe", "softpipe", "swiftshader"})
    if (lower.find(name) != std::string::npos) return true;
  return false;
}

void AutoQuality::Start(std::string_view renderer) {
  if (QualitySettings::Chosen() || !IsSoftwareRasteriser(renderer)) return;
  QualitySettings::LowerCeiling(kSoftwareLevel);
  const int level = QualitySettings::Ceiling();
  Log::Info(Str("[quality] a software rasteriser draws (", renderer, "): quality ", level, " (",
                QualitySettings::LevelName(level), ") at most"));
}

void AutoQuality::OnFrame(double frameSeconds, double displayInterval) {
  if (frameSeconds <= 0.0 || displayInterval <= 0.0 || QualitySettings::Chosen()) return;
  seen_ += frameSeconds;
  // Time is summed, not frames, so a long frame weighs more. At an interval of 16.7 ms the limit
  // is about 19.2 ms: a 20 ms frame is slow, an 18 ms one is not.
  if (frameSeconds > displayInterval * kSlowFactor) slow_ += frameSeconds;
  if (seen_ < kWindowSeconds) return;
  const bool slow = slow_ >= kSlowShare * seen_;
  const double share = slow_ / seen_;
  // Both sums restart even when no step follows, so each window is judged on its own frames; the
  // share is taken first because the log line needs it.
  seen_ = slow_ = 0.0;
  const int from = QualitySettings::GetQualityLevel();
  if (!slow || from == 0) return;
  QualitySettings::LowerCeiling(from - 1);
  ++steps_;
  char line[200];
  std::snprintf(line, sizeof line,
                "[quality] frames took longer than the display's %.1f ms for %.0f %% of %.0f s (the last "
                "%.1f ms): quality %d (%s) -> %d (%s)",
                displayInterval * 1000.0, share * 100.0, kWindowSeconds, frameSeconds * 1000.0, from,
                QualitySettings::LevelName(from), from - 1, QualitySettings::LevelName(from - 1));
  Log::Info(line);
}

}  // namespace carvex
