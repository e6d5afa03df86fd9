#pragma once
// Seedable uniform random numbers. One process-wide generator serves game code; components that
// need their own stream construct a Random.

#include <cstdint>
#include <random>

namespace carvex {

class Random {
 public:
  explicit Random(uint64_t seed = 0x5EEDC0FFEEull) : engine_(seed) {}

  void Seed(uint64_t seed) { engine_.seed(seed); }
  /// Uniform integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
  int Range(int minInclusive, int maxExclusive);
  /// Uniform float in [min, max].
  float Range(float min, float max);
  /// Uniform float in [0, 1].
  float Value() { return Range(0.0f, 1.0f); }

  /// The process-wide generator, seeded by `--seed`.
  static Random& Global();

 private:
  std::mt19937_64 engine_;
};

}  // namespace carvex
