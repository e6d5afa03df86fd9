/*
 * Counts frames and real seconds until the window is full, then publishes their quotient and
 * starts again.
 */
#include "framework/misc/debug_panel.h"

#include "engine/scene/world.h"

namespace carvex {

void DebugPanel::OnFrame(float dt) {
  (void)dt;
  windowTime_ += GetWorld().GetTime().RealDeltaTime();
  ++windowFrames_;
  // For example, 30 frames in 0.5 s give 60.
  if (windowTime_ < kWindowSeconds) return;
  fps_ = static_cast<float>(windowFrames_ / windowTime_);
  windowTime_ = 0.0;
  windowFrames_ = 0;
}

}  // namespace carvex
