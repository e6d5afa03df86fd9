/*
 * Paces a loop against a running deadline: Wait holds until next_ and then moves it on by one
 * period, so small oversleeps do not add up.
 */
#include "engine/platform/sdl/frame_limiter.h"

#include <thread>

namespace carvex {

void FrameLimiter::SetRate(int framesPerSecond) {
  rate_ = framesPerSecond > 0 ? framesPerSecond : 0;
  period_ = rate_ ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                        1.0 / rate_))
                  : Clock::duration{};
  next_ = Clock::now() + period_;
}

void FrameLimiter::Wait() {
  if (!rate_) return;
  const auto now = Clock::now();
  if (now >= next_) {
    // Late: start the cadence again from now rather than rushing to catch up.
    next_ = now + period_;
    return;
  }
  const auto spin = std::chrono::milliseconds(1);
  // A sleep may overrun, so it stops 1 ms early and yielding covers the rest.
  if (next_ - now > spin) std::this_thread::sleep_for(next_ - now - spin);
  while (Clock::now() < next_) std::this_thread::yield();
  next_ += period_;
}

}  // namespace carvex
