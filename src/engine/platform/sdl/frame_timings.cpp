/*
 * Keeps the newest samples in two rings that share one write index, and computes medians on
 * request.
 */
#include "engine/platform/sdl/frame_timings.h"

#include <algorithm>

namespace carvex {

void FrameTimings::Add(double total, double step) {
  total_[next_] = total;
  step_[next_] = step;
  next_ = (next_ + 1) % kCapacity;
  count_ = std::min(count_ + 1, kCapacity);
}

double FrameTimings::Median(const std::array<double, kCapacity>& values) const {
  if (count_ == 0) return 0.0;
  // nth_element reorders its input, hence the copy; four samples yield the third smallest.
  std::array<double, kCapacity> sorted = values;
  auto mid = sorted.begin() + static_cast<std::ptrdiff_t>(count_ / 2);
  std::nth_element(sorted.begin(), mid, sorted.begin() + static_cast<std::ptrdiff_t>(count_));
  return *mid;
}

}  // namespace carvex
