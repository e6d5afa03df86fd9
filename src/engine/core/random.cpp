#include "engine/core/random.h"

namespace carvex {

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // Drawn from raw bits so that results are identical across standard libraries.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  uint64_t r;
  do {
    r = engine_();
  } while (r >= limit);
  return static_cast<int>(minInclusive + static_cast<int64_t>(r % span));
}

float Random::Range(float min, float max) {
  // 24 random bits give every float step in [0, 1] with equal weight.
  double unit = static_cast<double>(engine_() >> 40) / static_cast<double>((1ull << 24) - 1);
  return static_cast<float>(min + (static_cast<double>(max) - min) * unit);
}

Random& Random::Global() {
  static Random instance;
  return instance;
}

}  // namespace carvex
