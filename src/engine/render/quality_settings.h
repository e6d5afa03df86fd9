#pragma once
// QualitySettings: the engine's six graphics quality levels (0 fastest ... 5 the best look) and
// what each asks of the renderer: the shadow map's edge (0: no shadows) and the samples of the
// multisampled frame. The level is process-wide; a renderer reads Current() when a frame begins
// and rebuilds what changed. Changing the samples means new frame buffers (an expensive change),
// so SetQualityLevel applies it only when asked to; otherwise the samples in use stay until a
// later call that applies expensive changes.
//
// A level the player or the command line chose (Choose) is kept as it is. Otherwise the automatic
// quality (AutoQuality) may lower a ceiling that caps the level: a software rasteriser starts
// under it, and frames that stay slower than the display step it down.

#include <cstdint>

namespace carvex {

/// What the renderer draws with.
struct RenderQuality {
  int shadowMapSize = 2048;  ///< texels on the shadow map's edge; 0 turns shadows off
  int msaaSamples = 4;       ///< 1 for no multisampling

  friend bool operator==(const RenderQuality&, const RenderQuality&) = default;
};

class QualitySettings {
 public:
  static constexpr int kLevelCount = 6;
  static constexpr int kHighestLevel = kLevelCount - 1;

  /// The level in use (5 until something sets another).
  static int GetQualityLevel();
  /// Sets the level, clamped to 0..5 (a level outside is logged) and, unless a level was chosen,
  /// to the ceiling. The shadow map follows at once; the multisampling only with
  /// `applyExpensiveChanges`.
  static void SetQualityLevel(int level, bool applyExpensiveChanges = true);
  /// What the renderer should draw with now.
  static RenderQuality Current();
  /// What level `level` asks for (clamped to 0..5).
  static RenderQuality ForLevel(int level);
  /// Grows by one at every change of Current(); renderers compare it with the one they applied.
  static uint64_t Generation();
  /// A level the player or the command line chose: set (every change applied), and never
  /// lowered by the automatic quality for the rest of the run.
  static void Choose(int level);
  /// True once a level was chosen.
  static bool Chosen();
  /// The highest level an unchosen level may be (5 until the automatic quality lowers it).
  static int Ceiling();
  /// Lowers the ceiling to `level` (never raises it, never below 0) and, unless a level was
  /// chosen, the level in use with it (applying every change). True when the level changed.
  static bool LowerCeiling(int level);
  /// Level 5, nothing chosen, no ceiling: how a process starts (for tests that change them).
  static void Reset();
  /// "Fastest", "Fast", "Simple", "Good", "Beautiful" or "Fantastic".
  static const char* LevelName(int level);
};

}  // namespace carvex
