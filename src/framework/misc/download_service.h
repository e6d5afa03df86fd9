#pragma once
// DownloadService: the download speed shown while resources update. Downloaders report the bytes
// they receive (HttpResourceUpdater does, once a frame); the speed is measured over windows of one
// second of wall-clock time, read every frame once a window is 0.2 s old.

#include <atomic>
#include <cstdint>

#include "framework/registry/framework_component.h"

namespace carvex {

class DownloadService : public FrameworkComponent {
 public:
  /// Bytes per second received over the last measuring window; 0 while nothing downloads.
  float CurrentSpeed() const { return speed_; }
  /// Counts `bytes` received. Thread-safe (download threads call it).
  void ReportBytes(int64_t bytes);

 protected:
  void OnFrame(float dt) override;

 private:
  static constexpr double kWindowSeconds = 1.0;
  static constexpr double kFirstReadingSeconds = 0.2;
  std::atomic<int64_t> pendingBytes_{0};
  int64_t windowBytes_ = 0;
  double windowTime_ = 0.0;
  double lastFrame_ = -1.0;  ///< steady-clock seconds of the last frame
  float speed_ = 0.0f;
};

}  // namespace carvex
