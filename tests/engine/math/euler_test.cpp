/*
 * Fixes the rotation conventions and the edge behaviour of the scalar and vector helpers. Angles
 * are in degrees; Euler builds a quaternion from them and ToEuler reads them back into 0..360.
 */
#include <gtest/gtest.h>

#include "engine/math/math.h"

namespace carvex {
namespace {

void ExpectVec(const Vec3& got, const Vec3& want, float tol = 1e-3f) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

// A pure X turn reads back in four bands; the (x, 180, 180) bands are the same rotation written
// with the X angle kept inside [-90, 90].
TEST(Euler, PureXTurnReadsBackInFourBands) {
  struct Case { float theta; Vec3 want; };
  const Case cases[] = {
      {0, {0, 0, 0}},         {30, {30, 0, 0}},        {89, {89, 0, 0}},
      {120, {60, 180, 180}},  {170, {10, 180, 180}},   {179, {1, 180, 180}},
      {197, {343, 180, 180}}, {250, {290, 180, 180}},  {269, {271, 180, 180}},
      {271, {271, 0, 0}},     {300, {300, 0, 0}},      {359, {359, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.theta);
    // Past 90 degrees X reads back as 180 - theta, wrapped: 120 gives 60, and 197 gives -17, which
    // is 343.
    ExpectVec(ToEuler(Euler(c.theta, 0, 0)), c.want, 2e-3f);
  }
}

TEST(Euler, PositiveXTurnsUpTowardForward) {
  Vec3 up = Euler(90, 0, 0) * Vec3(0, 1, 0);
  ExpectVec(up, {0, 0, 1});
  Vec3 fwd = Euler(90, 0, 0) * Vec3(0, 0, 1);
  ExpectVec(fwd, {0, -1, 0});
  ExpectVec(Euler(0, 90, 0) * Vec3(0, 0, 1), {1, 0, 0});
  ExpectVec(Euler(0, 0, 90) * Vec3(1, 0, 0), {0, 1, 0});
}

TEST(Euler, OrderIsZThenXThenY) {
  // The rightmost factor acts on a vector first, hence Z, then X, then Y.
  Quat composed = AngleAxis(40, {0, 1, 0}) * AngleAxis(25, {1, 0, 0}) * AngleAxis(70, {0, 0, 1});
  Quat e = Euler(25, 40, 70);
  // q and -q are the same rotation, so a dot product of -1 is as good as 1.
  EXPECT_NEAR(std::abs(glm::dot(composed, e)), 1.0f, 1e-6f);
  // General angles survive the round trip.
  ExpectVec(ToEuler(e), {25, 40, 70});
  ExpectVec(ToEuler(Euler(350, 10, 200)), {350, 10, 200});
}

TEST(MathHelpers, MoveTowardsNeverOvershoots) {
  EXPECT_FLOAT_EQ(MoveTowards(0.0f, 1.0f, 0.25f), 0.25f);
  EXPECT_FLOAT_EQ(MoveTowards(0.9f, 1.0f, 0.25f), 1.0f);
  EXPECT_FLOAT_EQ(MoveTowards(0.0f, -1.0f, 0.25f), -0.25f);
  // The distance is 5, so a step of 1 covers a fifth of (3, 4, 0).
  ExpectVec(MoveTowards(Vec3(0), Vec3(3, 4, 0), 1.0f), {0.6f, 0.8f, 0});
  ExpectVec(MoveTowards(Vec3(0), Vec3(3, 4, 0), 10.0f), {3, 4, 0});
}

TEST(MathHelpers, AnglesWrapTheShortWay) {
  EXPECT_FLOAT_EQ(DeltaAngle(350, 10), 20);
  EXPECT_FLOAT_EQ(DeltaAngle(10, 350), -20);
  // Half of the +20 turn is added to 350; the result is not wrapped to 0.
  EXPECT_FLOAT_EQ(LerpAngle(350, 10, 0.5f), 360);
  EXPECT_FLOAT_EQ(Repeat(-30, 360), 330);
  // The fraction 2 is clamped to 1.
  EXPECT_FLOAT_EQ(Lerp(0.0f, 10.0f, 2.0f), 10.0f);
}

}  // namespace
}  // namespace carvex
