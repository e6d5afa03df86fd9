#include "framework/misc/download_service.h"

#include <chrono>

#include "engine/scene/world.h"

namespace carvex {

void DownloadService::ReportBytes(int64_t bytes) {
  if (bytes > 0) pendingBytes_.fetch_add(bytes, std::memory_order_relaxed);
}

void DownloadService::OnFrame(float dt) {
  (void)dt;
  // Bytes arrive in wall-clock time, whatever pace the frames run at (headless runs step far
  // faster than real time), so the window is measured on the steady clock.
  const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  if (lastFrame_ < 0.0) lastFrame_ = now;
  windowBytes_ += pendingBytes_.exchange(0, std::memory_order_relaxed);
  windowTime_ += now - lastFrame_;
  lastFrame_ = now;
  // A short first reading, so that even a download of a fraction of a second shows its speed;
  // then a new window every second.
  if (windowTime_ < kFirstReadingSeconds) return;
  speed_ = static_cast<float>(static_cast<double>(windowBytes_) / windowTime_);
  if (windowTime_ < kWindowSeconds) return;
  windowBytes_ = 0;
  windowTime_ = 0.0;
}

}  // namespace carvex
