// A steady frame of flight allocates nothing: the knife's spin law, the stop test, the game
// state's trace check and the camera's follow and turn, with the event pool, the sound manager and
// the physics world running around them.

#include <gtest/gtest.h>


#include "game/gameplay/camera_follower.h"
#include "knife_world.h"
#include "support/allocation_counter.h"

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

  carvex::testing::AllocationScope allocations;
  w.Step(60);  // up through the apex and down again, braking on the way
  EXPECT_EQ(allocations.Count(), 0u);
  EXPECT_EQ(w.control->GetKnifeState(), PlayerControl::KnifeState::down);
}

}  // namespace
}  // namespace gameplay_test
