#pragma once
// Vectors, quaternions, matrices and the engine's rotation convention.
//
// World frame: +X right, +Y up, +Z forward. Angles are degrees in every public function.
// Euler angles (x, y, z) mean "turn z about Z, then x about X, then y about Y":
//   Euler(x, y, z) = qY(y) * qX(x) * qZ(z)
// A positive turn about X takes +Y toward +Z; about Y takes +Z toward +X; about Z takes +X toward +Y.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace carvex {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat3 = glm::mat3;
using Mat4 = glm::mat4;

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

/// Identity rotation.
inline Quat QuatIdentity() { return Quat(1.0f, 0.0f, 0.0f, 0.0f); }

/// Rotation by `degrees` about `axis` (need not be normalised; a zero axis gives identity).
Quat AngleAxis(float degrees, const Vec3& axis);

/// Rotation from Euler angles in degrees, in the engine's order (Z, then X, then Y).
Quat Euler(float x, float y, float z);
inline Quat Euler(const Vec3& e) { return Euler(e.x, e.y, e.z); }

/// Euler angles in degrees read back from a rotation: X from asin(-m12), limited to [-90, 90];
/// Y and Z from atan2; every component then made non-negative by adding 360 to negatives.
Vec3 ToEuler(const Quat& q);

/// Rotates a vector by a rotation.
inline Vec3 Rotate(const Quat& q, const Vec3& v) { return q * v; }

/// Moves `current` toward `target` by at most `maxDelta`, never overshooting.
float MoveTowards(float current, float target, float maxDelta);
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta);

/// Linear interpolation with t clamped to [0, 1].
float Lerp(float a, float b, float t);
Vec3 Lerp(const Vec3& a, const Vec3& b, float t);
/// Linear interpolation without clamping.
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

float Clamp(float v, float lo, float hi);
int Clamp(int v, int lo, int hi);
float Clamp01(float v);

/// `t` wrapped into [0, length).
float Repeat(float t, float length);
/// Shortest signed difference from angle `current` to `target`, in (-180, 180].
float DeltaAngle(float current, float target);
/// Interpolates angles the short way round, t clamped to [0, 1].
float LerpAngle(float a, float b, float t);

/// True when two floats differ by at most a tolerance scaled to their size.
bool Approximately(float a, float b);

/// An RGBA colour with components in [0, 1].
struct Color {
  float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

  /// A colour from 8-bit components (0..255).
  static constexpr Color FromBytes(int r, int g, int b, int a = 255) {
    return Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
  }
  static constexpr Color White() { return Color(1, 1, 1, 1); }
  static constexpr Color Black() { return Color(0, 0, 0, 1); }
  static constexpr Color Clear() { return Color(0, 0, 0, 0); }

  Vec4 ToVec4() const { return Vec4(r, g, b, a); }
  friend bool operator==(const Color&, const Color&) = default;
};

Color Lerp(const Color& a, const Color& b, float t);

}  // namespace carvex
