#pragma once
// Affine2: a 2D affine map (linear part plus translation). UI rects use it to map their local
// units onto screen pixels, which carries canvas scaling, rotation and scale in one value.

#include <cmath>

#include "engine/math/math.h"

namespace carvex {

struct Affine2 {
  Vec2 xAxis{1.0f, 0.0f};   ///< image of local (1, 0) minus the origin
  Vec2 yAxis{0.0f, 1.0f};   ///< image of local (0, 1) minus the origin
  Vec2 origin{0.0f, 0.0f};  ///< image of local (0, 0)

  static Affine2 Identity() { return {}; }
  static Affine2 Translation(Vec2 t) { return {{1.0f, 0.0f}, {0.0f, 1.0f}, t}; }
  static Affine2 Scale(float s) { return {{s, 0.0f}, {0.0f, s}, {0.0f, 0.0f}}; }

  Vec2 Apply(Vec2 p) const { return origin + xAxis * p.x + yAxis * p.y; }
  Vec2 ApplyVector(Vec2 v) const { return xAxis * v.x + yAxis * v.y; }
  float Determinant() const { return xAxis.x * yAxis.y - yAxis.x * xAxis.y; }
  /// False when the map squashes the plane (a zero scale): nothing maps back then.
  bool Invertible() const { return std::fabs(Determinant()) > 1e-12f; }
  /// The inverse map; identity when not invertible (check Invertible first).
  Affine2 Inverse() const {
    const float det = Determinant();
    if (std::fabs(det) <= 1e-12f) return {};
    const float inv = 1.0f / det;
    Affine2 r;
    r.xAxis = Vec2(yAxis.y, -xAxis.y) * inv;
    r.yAxis = Vec2(-yAxis.x, xAxis.x) * inv;
    r.origin = -(r.xAxis * origin.x + r.yAxis * origin.y);
    return r;
  }
  /// `a * b` applies b first, then a.
  friend Affine2 operator*(const Affine2& a, const Affine2& b) {
    return {a.ApplyVector(b.xAxis), a.ApplyVector(b.yAxis), a.Apply(b.origin)};
  }
  friend bool operator==(const Affine2&, const Affine2&) = default;
};

}  // namespace carvex
