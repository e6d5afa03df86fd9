#pragma once
// FrameLimiter: holds the frame loop to a rate when vsync does not (no vsync on the driver, or
// it is turned off). It sleeps most of the wait and spins the last millisecond, and it keeps a
// steady cadence: a late frame does not make the next ones late too.

#include <chrono>

namespace carvex {

class FrameLimiter {
 public:
  /// `framesPerSecond` <= 0 turns the limiter off.
  void SetRate(int framesPerSecond);
  int Rate() const { return rate_; }
  /// Waits until the next frame is due.
  void Wait();

 private:
  using Clock = std::chrono::steady_clock;
  int rate_ = 0;
  Clock::duration period_{};
  Clock::time_point next_{};
};

}  // namespace carvex
