/*
 * Keeps the camera near a moving target through one vector, `offset`: each physics step heads for
 * the target's position minus that vector. Switching between following and the finish view only
 * replaces offset, speed and flags, and OnPhysicsStep then does the travel, so the camera glides
 * instead of jumping. Only ReSetCamera places it directly. OnFirstFrame has to run first, because
 * the reset and the finish view both build on the pose and target position it stores.
 */
#include "game/gameplay/camera_follower.h"

#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/serial/fields.h"

namespace {

constexpr float kFollowSpeed = 10.0f;
constexpr float kFinishSpeed = 30.0f;
/// Fraction of the remaining turn covered per second of physics steps.
constexpr float kTurnRate = 3.0f;

}  // namespace

void CameraFollower::DescribeFields(carvex::Fields<CameraFollower>& f) {
  f.Field("target", &CameraFollower::target);
  f.Field("offset", &CameraFollower::offset);
  f.Field("speed", &CameraFollower::speed);
  f.Field("initCameraPos", &CameraFollower::initCameraPos);
  f.Field("initTargetPos", &CameraFollower::initTargetPos);
  f.Field("LastCameraTargetPos", &CameraFollower::LastCameraTargetPos);
  f.Field("cameraRotationInit", &CameraFollower::cameraRotationInit);
  f.Field("cameraRotationAfter", &CameraFollower::cameraRotationAfter);
  f.Field("isMove", &CameraFollower::isMove);
}

void CameraFollower::OnFirstFrame() {
  carvex::Transform& camera = GetTransform();
  initCameraPos = camera.Position();
  if (carvex::SceneObject* followed = target.Get()) {
    initTargetPos = followed->GetTransform().Position();
  } else {
    carvex::Log::Error(carvex::Str("CameraFollower: no target set on '", Name(),
                                   "'; the camera stays where it is"));
    reportedNoTarget_ = true;
  }
  cameraRotationInit = camera.EulerAngles();
  char text[96];
  std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", cameraRotationInit.x,
                cameraRotationInit.y, cameraRotationInit.z);
  carvex::Log::Info(carvex::Str("cameraRotationInit:", text));
  offset = initTargetPos - initCameraPos;
}

// The offset is taken from where the target stands at this call, so the wanted position equals
// initCameraPos until the target moves. Put the target back at its start before calling; if it is
// moved afterwards, the camera travels along with it.
void CameraFollower::ReSetCamera() {
  const bool wasFinish = isMove;
  GetTransform().SetPosition(initCameraPos);
  GetTransform().SetEulerAngles(cameraRotationInit);
  if (carvex::SceneObject* followed = target.Get())
    offset = followed->GetTransform().Position() - initCameraPos;
  speed = kFollowSpeed;
  isMove = false;
  turningBack_ = false;
  if (wasFinish) TraceMode();
}

void CameraFollower::ToggleFinishView() {
  if (!isMove) {
    CameraMoveFinish();
    return;
  }
  offset = followOffset_;
  speed = kFollowSpeed;
  isMove = false;
  turningBack_ = true;
  TraceMode();
}

void CameraFollower::CameraMoveFinish() {
  const bool wasFinish = isMove;
  // Saved only when coming from following; a repeated call would otherwise store the finish
  // offset, and key C could not restore the old one.
  if (!wasFinish) followOffset_ = offset;
  turningBack_ = false;
  offset = initTargetPos - LastCameraTargetPos;
  speed = kFinishSpeed;
  isMove = true;
  if (!wasFinish) TraceMode();
}

// With a physics step of 0.02 s, t is 0.06: from 350 toward 10 degrees the shortest turn is +20,
// so the next angle is 351.2. The turn slows as it nears its goal, and the clamp keeps a long step
// from overshooting.
carvex::Vec3 CameraFollower::HandleNetRot(const carvex::Vec3& targetEuler) const {
  const carvex::Vec3 current = GetTransform().LocalEulerAngles();
  const float t = carvex::Clamp01(kTurnRate * GetWorld().GetTime().FixedDeltaTime());
  carvex::Vec3 next;
  for (int i = 0; i < 3; ++i)
    next[i] = current[i] + carvex::DeltaAngle(current[i], targetEuler[i]) * t;
  return next;
}

void CameraFollower::OnFrame(float dt) {
  (void)dt;
  if (GetWorld().GetInput().GetKeyDown("C")) ToggleFinishView();
}

void CameraFollower::OnPhysicsStep(float dt) {
  if (isMove) GetTransform().SetLocalEulerAngles(HandleNetRot(cameraRotationAfter));
  // The flag stays set after the angles are reached; the finish view or a reset clears it.
  if (turningBack_) GetTransform().SetLocalEulerAngles(HandleNetRot(cameraRotationInit));
  carvex::SceneObject* followed = target.Get();
  if (!followed) {
    if (!reportedNoTarget_) {
      carvex::Log::Error(carvex::Str("CameraFollower: the target of '", Name(), "' is gone"));
      reportedNoTarget_ = true;
    }
    return;
  }
  const carvex::Vec3 wanted = followed->GetTransform().Position() - offset;
  // The speed caps the distance per step: 0.02 s at speed 10 allows 0.2 m, at speed 30 0.6 m.
  GetTransform().SetPosition(carvex::MoveTowards(GetTransform().Position(), wanted, dt * speed));
}

void CameraFollower::TraceMode() {
  if (carvex::Trace::Enabled())
    carvex::Trace::Emit("camera_mode", {{"mode", isMove ? "finish" : "follow"}});
}
