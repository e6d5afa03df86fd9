/*
 * Implements the rotation conversions and the scalar, vector and colour helpers as functions
 * without shared state. Euler and ToEuler use the same Y * X * Z order and must change together,
 * or angles would no longer read back as the same rotation. The interpolation functions here limit
 * t through Clamp01, and the angle helpers build on Repeat.
 */
#include "engine/math/math.h"

#include <algorithm>
#include <cmath>

namespace carvex {

Quat AngleAxis(float degrees, const Vec3& axis) {
  float len = glm::length(axis);
  if (len <= 0.0f) return QuatIdentity();
  return glm::angleAxis(degrees * kDeg2Rad, axis / len);
}

Quat Euler(float x, float y, float z) {
  // Computed in double so that composed turns (197 degrees and the like) read back cleanly.
  auto half = [](float deg) { return static_cast<double>(deg) * (3.14159265358979323846 / 360.0); };
  // A quaternion holds half angles, hence pi / 360 in `half`: x = 90 with y = z = 0 gives w and qx
  // of cos 45 = sin 45 = 0.7071.
  double cx = std::cos(half(x)), sx = std::sin(half(x));
  double cy = std::cos(half(y)), sy = std::sin(half(y));
  double cz = std::cos(half(z)), sz = std::sin(half(z));
  // qY * qX * qZ with qX = (cx, sx,0,0), qY = (cy, 0,sy,0), qZ = (cz, 0,0,sz) as (w, x, y, z).
  double w = cy * cx * cz + sy * sx * sz;
  double qx = cy * sx * cz + sy * cx * sz;
  double qy = sy * cx * cz - cy * sx * sz;
  double qz = cy * cx * sz - sy * sx * cz;
  return Quat(static_cast<float>(w), static_cast<float>(qx), static_cast<float>(qy),
              static_cast<float>(qz));
}

Vec3 ToEuler(const Quat& qf) {
  // Rotation matrix entries (row, column) from the normalised quaternion, in double.
  double w = qf.w, x = qf.x, y = qf.y, z = qf.z;
  // The matrix formulas below hold only for unit length, so any drift is divided out first; a zero
  // quaternion has no direction and reads as no rotation.
  double n = std::sqrt(w * w + x * x + y * y + z * z);
  if (n <= 0.0) return Vec3(0.0f);
  w /= n; x /= n; y /= n; z /= n;
  double m02 = 2.0 * (x * z + w * y);
  double m10 = 2.0 * (x * y + w * z);
  double m11 = 1.0 - 2.0 * (x * x + z * z);
  double m12 = 2.0 * (y * z - w * x);
  double m22 = 1.0 - 2.0 * (x * x + y * y);
  double m00 = 1.0 - 2.0 * (y * y + z * z);
  double m20 = 2.0 * (x * z - w * y);

  // Rounding can push the value just past 1, where `asin` would return NaN.
  double sinX = std::clamp(-m12, -1.0, 1.0);
  double ex = std::asin(sinX);
  double ey, ez;
  if (std::abs(sinX) < 0.9999995) {
    // Both arguments carry the factor cos X, which cancels in the ratio but vanishes as X nears 90
    // degrees; hence the threshold, about 0.06 degrees from vertical.
    ey = std::atan2(m02, m22);
    ez = std::atan2(m10, m11);
  } else {
    // Looking straight up or down: Y and Z turn about the same axis; put it all in Y.
    ez = 0.0;
    ey = std::atan2(-m20, m00);
  }
  auto deg = [](double r) {
    double d = r * (180.0 / 3.14159265358979323846);
    // A pitch of -30 reads back as 330.
    if (d < 0.0) d += 360.0;
    // A tiny negative angle plus 360 rounds to exactly 360, which becomes 0 here.
    if (d >= 360.0) d -= 360.0;
    return static_cast<float>(d);
  };
  return Vec3(deg(ex), deg(ey), deg(ez));
}

float MoveTowards(float current, float target, float maxDelta) {
  // Returning the target itself makes the last step land exactly, so callers can compare for
  // equality.
  if (std::abs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
  Vec3 d = target - current;
  float dist = glm::length(d);
  // The zero test keeps the division below from running on equal points when `maxDelta` is
  // negative.
  if (dist <= maxDelta || dist == 0.0f) return target;
  return current + d / dist * maxDelta;
}

float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * Clamp01(t); }

Color Lerp(const Color& a, const Color& b, float t) {
  t = Clamp01(t);
  return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
               a.a + (b.a - a.a) * t);
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }

float Repeat(float t, float length) {
  if (length == 0.0f) return 0.0f;
  // `floor` rounds down, so negatives wrap upward: for -30 and 360 it gives -1, and the result is
  // 330. The clamp absorbs rounding error at the ends.
  return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float DeltaAngle(float current, float target) {
  float d = Repeat(target - current, 360.0f);
  // From 10 to 350 the wrapped difference is 340, which becomes -20; exactly 180 stays positive.
  if (d > 180.0f) d -= 360.0f;
  return d;
}

// The result is not wrapped: halfway from 350 to 10 is 360, not 0.
float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

bool Approximately(float a, float b) {
  // The fixed floor of 8e-6 applies up to magnitude 8; beyond that the tolerance grows with the
  // values, about 1e-4 at 100.
  return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), 1e-6f * 8.0f);
}

}  // namespace carvex
