#pragma once
// FrameTimings: the last few hundred frame times, for the median the performance report quotes.
// Fixed storage: adding a frame never allocates.

#include <array>
#include <cstddef>

namespace carvex {

class FrameTimings {
 public:
  static constexpr size_t kCapacity = 512;

  /// Records one frame: `total` seconds from the start of World::Step until the frame was on
  /// screen, `step` seconds of it inside World::Step and EndFrame (game work and GL commands).
  void Add(double total, double step);
  void Clear() { count_ = next_ = 0; }

  size_t Count() const { return count_; }
  /// Medians over the recorded frames, seconds (0 when none).
  double MedianTotal() const { return Median(total_); }
  double MedianStep() const { return Median(step_); }

 private:
  double Median(const std::array<double, kCapacity>& values) const;

  std::array<double, kCapacity> total_{}, step_{};
  size_t count_ = 0, next_ = 0;
};

}  // namespace carvex
