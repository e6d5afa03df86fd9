#pragma once
// Rect2: an axis-aligned rectangle in 2D (UI units, pixels or texture coordinates).

#include "engine/math/math.h"

namespace carvex {

/// Axis-aligned rectangle from `min` spanning `size` (size may be zero, never negative in use).
struct Rect2 {
  Vec2 min{0.0f, 0.0f};
  Vec2 size{0.0f, 0.0f};

  static constexpr Rect2 FromMinMax(Vec2 lo, Vec2 hi) { return {lo, hi - lo}; }
  /// The unit square (0, 0)-(1, 1): a whole texture in UV space.
  static constexpr Rect2 Unit() { return {{0.0f, 0.0f}, {1.0f, 1.0f}}; }

  Vec2 Max() const { return min + size; }
  Vec2 Center() const { return min + size * 0.5f; }
  float Width() const { return size.x; }
  float Height() const { return size.y; }
  /// Inclusive on every edge, so a tap on the border of a button still counts.
  bool Contains(Vec2 p) const {
    return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
  }
  /// The point at normalised coordinates `t` (0..1 on each axis).
  Vec2 PointAt(Vec2 t) const { return min + size * t; }
  friend bool operator==(const Rect2&, const Rect2&) = default;
};

}  // namespace carvex
