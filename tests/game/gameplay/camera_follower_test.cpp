/*
 * Steps a small world in 0.02 s frames and checks how CameraFollower keeps a camera at a stored
 * offset from a knife. CameraRig builds the scene and runs one frame, in which the follower
 * captures its start view, so each test that uses the rig begins with a valid offset. The tests
 * then move the knife or switch mode through CameraMoveFinish, ReSetCamera or key C, step the
 * world, and compare position, angles, speed and mode. Others read the log or the trace to check
 * what is reported, and how often.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/trace.h"
#include "engine/input/input.h"
#include "engine/scene/world.h"
#include "game/gameplay/camera_follower.h"
#include "support/log_capture.h"

namespace gameplay_test {
namespace {

using carvex::Vec3;

// Compares axis by axis, so each component may differ by up to the tolerance and a failure names
// the axis that is off.
void ExpectVec(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A camera behind and above a knife standing at its reset pose; frames of 0.02 s, one physics
// step each.
class CameraRig {
 public:
  static constexpr Vec3 kKnifeStart{0.0f, -3.77f, 0.0f};
  static constexpr Vec3 kCameraStart{0.0f, 4.0f, -12.0f};
  static constexpr Vec3 kCameraEuler{20.0f, 0.0f, 0.0f};

  CameraRig() {
    knife = &world.CreateObject("Knife");
    knife->GetTransform().SetPosition(kKnifeStart);
    camera = &world.CreateObject("Camera");
    camera->GetTransform().SetPosition(kCameraStart);
    camera->GetTransform().SetEulerAngles(kCameraEuler);
    follower = &camera->AddComponent<CameraFollower>();
    // The target has to be set before the first step, because that frame captures the start
    // positions and the offset.
    follower->target.Reset(knife);
    Step();
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Step(0.02);
  }
  Vec3 CameraAt() const { return camera->GetTransform().Position(); }

  carvex::World world;
  carvex::SceneObject* knife = nullptr;
  carvex::SceneObject* camera = nullptr;
  CameraFollower* follower = nullptr;
};

TEST(CameraFollower, FirstFrameCapturesTheStartView) {
  carvex::testing::LogCapture log;
  CameraRig rig;
  EXPECT_EQ(rig.follower->initCameraPos, CameraRig::kCameraStart);
  EXPECT_EQ(rig.follower->initTargetPos, CameraRig::kKnifeStart);
  ExpectVec(rig.follower->cameraRotationInit, CameraRig::kCameraEuler);
  // The offset points from the camera to the knife, here (0, -7.77, 12), so the wanted camera
  // position is the knife's position minus the offset.
  ExpectVec(rig.follower->offset, CameraRig::kKnifeStart - CameraRig::kCameraStart);
  EXPECT_TRUE(log.Contains("cameraRotationInit:(20.00, 0.00, 0.00)"));
  // Nothing moves while the knife stands still.
  rig.Step(5);
  ExpectVec(rig.CameraAt(), CameraRig::kCameraStart, 1e-5f);
}

TEST(CameraFollower, MovesAtMostSpeedTimesTheStepTowardTheWantedPosition) {
  CameraRig rig;
  // Puts the wanted position at (0, 7.77, 88), about 100 units away, so the speed limit decides
  // the length of the step and not the distance left.
  rig.knife->GetTransform().SetPosition(Vec3(0.0f, 0.0f, 100.0f));
  Vec3 before = rig.CameraAt();
  rig.Step();
  // Speed 10 times 0.02 s gives 0.2 units; after CameraMoveFinish speed 30 gives 0.6.
  EXPECT_NEAR(glm::length(rig.CameraAt() - before), 0.2f, 1e-5f);

  rig.follower->CameraMoveFinish();
  before = rig.CameraAt();
  rig.Step();
  EXPECT_NEAR(glm::length(rig.CameraAt() - before), 0.6f, 1e-5f);

  // Within one step of the wanted position it arrives exactly, without overshooting.
  const Vec3 wanted = rig.knife->GetTransform().Position() - rig.follower->offset;
  // The 0.5 units left are less than the 0.6 of one finish-view step, so the camera must land on
  // the wanted position itself, which is why the check is an exact comparison.
  rig.camera->GetTransform().SetPosition(wanted + Vec3(0.0f, 0.0f, -0.5f));
  rig.Step();
  EXPECT_EQ(rig.CameraAt(), wanted);
}

TEST(CameraFollower, FinishViewOffsetPutsTheCameraAtTheFinishReference) {
  CameraRig rig;
  rig.follower->CameraMoveFinish();
  EXPECT_TRUE(rig.follower->isMove);
  EXPECT_FLOAT_EQ(rig.follower->speed, 30.0f);
  // The offset becomes (-18.5, -14.27, 26.58) as soon as the call returns; no frame has to run
  // first.
  ExpectVec(rig.follower->offset, CameraRig::kKnifeStart - Vec3(18.5f, 10.5f, -26.58f));
  // Seen from the knife at its start pose: 18.5 to the side, 14.27 above, 26.58 behind.
  ExpectVec(CameraRig::kKnifeStart - rig.follower->offset - CameraRig::kKnifeStart,
            Vec3(18.5f, 14.27f, -26.58f));
}

TEST(CameraFollower, TurnsAFractionOfTheShortestWayEachStep) {
  CameraRig rig;
  // From 350 to 10 degrees the shortest turn is +20, and 6 % of it is 1.2, giving 351.2. Using the
  // plain difference of -340 would turn the camera the long way round, to 329.6.
  rig.camera->GetTransform().SetEulerAngles(Vec3(350.0f, 0.0f, 0.0f));
  rig.follower->cameraRotationAfter = Vec3(10.0f, 0.0f, 0.0f);
  rig.follower->CameraMoveFinish();
  rig.Step();
  ExpectVec(rig.camera->GetTransform().LocalEulerAngles(), Vec3(351.2f, 0.0f, 0.0f), 1e-3f);

  // The finish angles (19.3, −29, 0) from (20, 0, 0): 6 % of each signed shortest turn.
  CameraRig other;
  // Works out to about (19.958, -1.74, 0). The y angle is expected as a negative number, so the
  // result must not be wrapped into 0 to 360 before it is returned.
  const Vec3 next = other.follower->HandleNetRot(Vec3(19.3f, -29.0f, 0.0f));
  ExpectVec(next, Vec3(20.0f - 0.7f * 0.06f, -29.0f * 0.06f, 0.0f), 1e-3f);
}

TEST(CameraFollower, ReSetCameraRestoresTheStartViewExactly) {
  CameraRig rig;
  rig.knife->GetTransform().SetPosition(Vec3(0.0f, 3.0f, 40.0f));
  rig.follower->CameraMoveFinish();
  rig.Step(30);
  // The level builder resets the knife first, then the camera.
  rig.knife->GetTransform().SetPosition(CameraRig::kKnifeStart);
  rig.follower->ReSetCamera();
  // Checked before any further step: the reset puts the camera back at once instead of letting it
  // travel there at following speed.
  EXPECT_EQ(rig.CameraAt(), CameraRig::kCameraStart);
  ExpectVec(rig.camera->GetTransform().EulerAngles(), CameraRig::kCameraEuler);
  EXPECT_FLOAT_EQ(rig.follower->speed, 10.0f);
  EXPECT_FALSE(rig.follower->isMove);
  // Held as a quaternion, so the later equality check compares the rotation itself without a
  // conversion to Euler angles.
  const carvex::Quat angles = rig.camera->GetTransform().Rotation();
  rig.Step(5);
  ExpectVec(rig.CameraAt(), CameraRig::kCameraStart, 1e-5f);
  EXPECT_EQ(rig.camera->GetTransform().Rotation(), angles);  // following mode does not turn
}

TEST(CameraFollower, FinishViewTwiceIsFinishViewOnceAndTracesOneModeChange) {
  std::vector<nlohmann::json> lines;
  // The writer refers to the local vector, so it has to be replaced before the vector goes out of
  // scope. The inner block ends both rigs' lives while lines are still being collected.
  carvex::Trace::SetWriter([&](const std::string& l) { lines.push_back(nlohmann::json::parse(l)); });
  {
    CameraRig once, twice;
    once.follower->CameraMoveFinish();
    twice.follower->CameraMoveFinish();
    twice.follower->CameraMoveFinish();
    EXPECT_EQ(twice.follower->offset, once.follower->offset);
    EXPECT_EQ(twice.follower->speed, once.follower->speed);
    EXPECT_EQ(twice.follower->isMove, once.follower->isMove);
    twice.follower->ReSetCamera();
    twice.follower->ReSetCamera();
  }
  carvex::Trace::SetWriter({});
  std::vector<std::string> modes;
  for (const auto& l : lines)
    if (l["kind"] == "camera_mode") modes.push_back(l["mode"]);
  // One "finish" comes from each rig and a single "follow" from the two resets, so a call that
  // leaves the mode unchanged must write no line.
  EXPECT_EQ(modes, (std::vector<std::string>{"finish", "finish", "follow"}));
}

TEST(CameraFollower, KeyCTogglesTheFinishViewAndBack) {
  CameraRig rig;
  // Both events are queued ahead of the same frame, so a press and release that fall within one
  // frame must still toggle exactly once.
  auto pressC = [&] {
    rig.world.GetInput().Enqueue({.type = carvex::InputEventType::KeyDown, .key = "C"});
    rig.world.GetInput().Enqueue({.type = carvex::InputEventType::KeyUp, .key = "C"});
    rig.Step();
  };
  const Vec3 followOffset = rig.follower->offset;
  pressC();
  EXPECT_TRUE(rig.follower->isMove);
  EXPECT_FLOAT_EQ(rig.follower->speed, 30.0f);
  rig.Step(100);  // well into the finish view: far from the start angles

  pressC();
  EXPECT_FALSE(rig.follower->isMove);
  EXPECT_FLOAT_EQ(rig.follower->speed, 10.0f);
  ExpectVec(rig.follower->offset, followOffset);
  // Back to where it followed from, turned back to its starting angles.
  rig.Step(300);
  // The finish position lies about 24.4 units from the start, which takes some 123 steps at 0.2
  // each, so 300 steps leave ample room to arrive.
  ExpectVec(rig.CameraAt(), CameraRig::kCameraStart, 1e-3f);
  const Vec3 euler = rig.camera->GetTransform().EulerAngles();
  // Compares through DeltaAngle because an angle just below zero may read as nearly 360, which a
  // plain subtraction would count as a full turn.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(carvex::DeltaAngle(euler[i], CameraRig::kCameraEuler[i]), 0.0f, 0.05f) << i;

  pressC();
  EXPECT_TRUE(rig.follower->isMove);
}

TEST(CameraFollower, WithoutATargetItStaysAndSaysSo) {
  carvex::testing::LogCapture log;
  carvex::World world;
  carvex::SceneObject& camera = world.CreateObject("Camera");
  camera.GetTransform().SetPosition(Vec3(1.0f, 2.0f, 3.0f));
  camera.AddComponent<CameraFollower>();
  for (int i = 0; i < 3; ++i) world.Step(0.02);
  EXPECT_EQ(camera.GetTransform().Position(), Vec3(1.0f, 2.0f, 3.0f));
  // Three frames run without a target but the message may appear only once, so it must not be
  // repeated each frame.
  EXPECT_EQ(log.Count("CameraFollower: no target"), 1);
}

}  // namespace
}  // namespace gameplay_test
