#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/scene/world.h"

namespace carvex {
namespace {

TEST(Camera, ProjectsWorldPointsToBottomLeftPixels) {
  World world;
  world.GetInput().SetScreenSize({540, 960});
  auto& cam = world.CreateObject("Camera").AddComponent<Camera>();
  cam.GetTransform().SetPosition({0, 0, -10});
  // Straight ahead lands in the centre; up is up and right is right on screen.
  Vec3 centre = cam.WorldToScreenPoint({0, 0, 0});
  EXPECT_NEAR(centre.x, 270, 1e-3);
  EXPECT_NEAR(centre.y, 480, 1e-3);
  EXPECT_NEAR(centre.z, 10, 1e-4);
  Vec3 upRight = cam.WorldToScreenPoint({1, 1, 0});
  EXPECT_GT(upRight.x, 270);
  EXPECT_GT(upRight.y, 480);
  // The top edge of a 60 degree view at 10 m is tan(30) * 10 above the axis.
  Vec3 top = cam.WorldToScreenPoint({0, std::tan(30 * kDeg2Rad) * 10, 0});
  EXPECT_NEAR(top.y, 960, 1e-2);
}

TEST(Camera, ScreenRayGoesBackThroughThePixel) {
  World world;
  world.GetInput().SetScreenSize({800, 600});
  auto& cam = world.CreateObject("Camera").AddComponent<Camera>();
  cam.GetTransform().SetPosition({1, 2, -5});
  cam.GetTransform().SetEulerAngles({20, 10, 0});
  Vec3 p(0.5f, 0.3f, 3.0f);
  Vec3 s = cam.WorldToScreenPoint(p);
  Ray r = cam.ScreenPointToRay({s.x, s.y});
  Vec3 toP = p - r.origin;
  Vec3 closest = r.origin + r.direction * glm::dot(toP, r.direction);
  EXPECT_NEAR(glm::length(closest - p), 0.0f, 1e-3f);
}

}  // namespace
}  // namespace carvex
