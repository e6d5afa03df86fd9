#pragma once
// DebugPanel: the in-game debug panel's switch, and the frame rate it shows, measured over half a
// second of real time.

#include "framework/registry/framework_component.h"

namespace carvex {

class DebugPanel : public FrameworkComponent {
 public:
  /// Whether the panel is shown (scene data).
  bool activeWindow = false;

  bool ActiveWindow() const { return activeWindow; }
  void SetActiveWindow(bool active) { activeWindow = active; }
  /// Frames per second over the last measuring window; 0 until the first window ends.
  float CurrentFps() const { return fps_; }

 protected:
  void OnFrame(float dt) override;

 private:
  static constexpr double kWindowSeconds = 0.5;
  double windowTime_ = 0.0;
  int windowFrames_ = 0;
  float fps_ = 0.0f;
};

}  // namespace carvex
