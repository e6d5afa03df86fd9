// The bot's flight model takes shortcuts to fly its trial flights quickly; each must give what
// the long way gives, or the bot's plans (and every recorded run) would change.

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "autoplay/flight_world.h"
#include "autoplay/knife_flight.h"
#include "engine/math/math.h"

namespace {

using carvex::Quat;
using carvex::Vec3;

Quat RandomRotation(std::mt19937& random) {
  std::normal_distribution<float> n(0.0f, 1.0f);
  // Slightly off unit length, as a rotation turned step by step drifts.
  std::uniform_real_distribution<float> drift(0.999f, 1.001f);
  return glm::normalize(Quat(n(random), n(random), n(random), n(random))) * drift(random);
}

TEST(FlightShortcuts, OneSpinStepTurnsAsTheEngineEulerDoes) {
  std::mt19937 random(5);
  std::uniform_real_distribution<float> degrees(0.0f, 20.0f);
  for (int i = 0; i < 20000; ++i) {
    const float x = i < 3 ? static_cast<float>(i) * 9.8f : degrees(random);
    const Quat a = autoplay::TurnX(x), b = carvex::Euler(x, 0.0f, 0.0f);
    ASSERT_EQ(0, std::memcmp(&a, &b, sizeof a)) << x;
  }
}

TEST(FlightShortcuts, TheSpinLawSeesThePitchItWouldReadTheLongWay) {
  std::mt19937 random(6);
  // Which side of the braking window (10..105 degrees) and of 180 a pitch lies on, and the exact
  // pitch inside the window: all the spin law reads.
  auto law = [](float p) { return p > 10.0f && p <= 105.0f ? p : p >= 180.0f ? 1000.0f : -1.0f; };
  std::uniform_real_distribution<float> near(-1e-3f, 1e-3f);
  for (int i = 0; i < 50000; ++i) {
    Quat q = RandomRotation(random);
    if (i % 4 == 0) q = carvex::Euler(9.8f + 0.4f * near(random) * 1000.0f, 0.0f, 0.0f);
    if (i % 4 == 1) q = carvex::Euler(near(random), 0.0f, 0.0f);
    ASSERT_EQ(law(autoplay::SpinPitch(q)), law(carvex::ToEuler(q).x)) << q.w << " " << q.x << " " << q.y << " " << q.z;
    ASSERT_EQ(autoplay::PitchOf(q), carvex::ToEuler(q).x);
  }
}

TEST(FlightShortcuts, ASphereOutsideABoxMeansNoOverlap) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> at(-2.0f, 2.0f), size(0.01f, 1.5f);
  int outside = 0, overlaps = 0;
  for (int i = 0; i < 100000; ++i) {
    autoplay::Box box{Vec3(at(random), at(random), at(random)), glm::mat3_cast(glm::normalize(RandomRotation(random))),
                      Vec3(size(random), size(random), size(random))};
    autoplay::Box part{Vec3(at(random), at(random), at(random)), glm::mat3_cast(RandomRotation(random)),
                       Vec3(size(random), size(random), size(random)) * 0.3f};
    const bool overlap = autoplay::Overlap(part, box);
    overlaps += overlap;
    if (autoplay::SphereOutside(part.center, glm::length(part.half), box)) {
      ++outside;
      ASSERT_FALSE(overlap) << i;
    }
  }
  // Both kinds came up often enough to mean something.
  EXPECT_GT(outside, 10000);
  EXPECT_GT(overlaps, 5000);
}

}  // namespace
