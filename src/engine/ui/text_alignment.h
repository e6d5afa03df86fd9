#pragma once
// TextAlignment: where a text sits in its rect, one of nine positions.

#include <cstdint>

namespace carvex {

enum class TextAlignment : uint8_t {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

/// 0 left, 0.5 centre, 1 right.
constexpr float HorizontalFactor(TextAlignment a) {
  return static_cast<float>(static_cast<int>(a) % 3) * 0.5f;
}
/// 0 bottom, 0.5 middle, 1 top.
constexpr float VerticalFactor(TextAlignment a) {
  return 1.0f - static_cast<float>(static_cast<int>(a) / 3) * 0.5f;
}

}  // namespace carvex
