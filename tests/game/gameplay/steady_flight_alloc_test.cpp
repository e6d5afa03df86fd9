// A steady frame of flight allocates nothing: the knife's spin law, the stop test, the game
// state's trace check and the camera's follow and turn, with the event pool, the sound manager and
// the physics world running around them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "game/gameplay/camera_follower.h"
#include "knife_world.h"

namespace {
bool gCounting = false;
int gAllocations = 0;
}  // namespace

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
  if (gCounting) ++gAllocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace gameplay_test {
namespace {

TEST(SteadyFlight, SpinningFallingAndFollowingAllocateNothing) {
  KnifeWorld w;
  carvex::SceneObject& camera = w.world.CreateObject("GameCamera");
  camera.GetTransform().SetPosition(carvex::Vec3(18.5f, 10.5f, -26.58f));
  CameraFollower& follower = camera.AddComponent<CameraFollower>();
  follower.target.Reset(w.knifeObject);
  w.Tap();
  w.Step(2);
  follower.CameraMoveFinish();  // the finish view turns the camera every step too

  gCounting = true;
  w.Step(60);  // up through the apex and down again, braking on the way
  gCounting = false;
  EXPECT_EQ(gAllocations, 0);
  EXPECT_EQ(w.control->GetKnifeState(), PlayerControl::KnifeState::down);
}

}  // namespace
}  // namespace gameplay_test
