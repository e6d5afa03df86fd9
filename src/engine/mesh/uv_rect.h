#pragma once
// UvRect: a rectangle in texture coordinates, used for texture regions (atlas cells, cut faces).

#include "engine/math/math.h"

namespace carvex {

/// Texture-space rectangle from `min` to `max` (both in 0..1 for a whole texture).
struct UvRect {
  Vec2 min{0.0f, 0.0f};
  Vec2 max{1.0f, 1.0f};

  /// The whole texture, (0, 0)-(1, 1).
  static constexpr UvRect Full() { return {}; }
  Vec2 Size() const { return max - min; }
  /// Maps a point of the unit square onto this rectangle.
  Vec2 Map(const Vec2& unit) const { return min + unit * (max - min); }
  friend bool operator==(const UvRect&, const UvRect&) = default;
};

}  // namespace carvex
