#pragma once
// CameraFollower: the game camera's rig. Every physics step it moves the camera toward its target
// (the knife) minus an offset, at a limited speed. Near the finish table it switches to the
// finish view: another offset, a higher speed and a turn toward fixed viewing angles. Key C
// switches between the two views (a keyboard shortcut for looking at the finish). A level restart
// or advance puts it back to the start view.

#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace carvex {
template <typename C>
class Fields;
}  // namespace carvex

class CameraFollower : public carvex::Component {
 public:
  /// The object followed (the knife); set on the scene object.
  carvex::Ref<carvex::SceneObject> target;
  /// Target position minus wanted camera position, metres.
  carvex::Vec3 offset{0.0f};
  /// Follow speed limit, metres per second.
  float speed = 10.0f;
  /// The camera's world position on its first frame.
  carvex::Vec3 initCameraPos{0.0f};
  /// The target's world position on the camera's first frame.
  carvex::Vec3 initTargetPos{0.0f};
  /// Reference point of the finish view, world metres.
  carvex::Vec3 LastCameraTargetPos{18.5f, 10.5f, -26.58f};
  /// The camera's world Euler angles on its first frame, degrees.
  carvex::Vec3 cameraRotationInit{0.0f};
  /// Euler angles the finish view turns toward, degrees.
  carvex::Vec3 cameraRotationAfter{19.3f, -29.0f, 0.0f};
  /// True while the finish view is active.
  bool isMove = false;

  /// Back to the start view: starting pose, offset from the target's current position, speed 10.
  void ReSetCamera();
  /// Switches to the finish view (speed 30); calling it again changes nothing further.
  void CameraMoveFinish();
  /// Key C: the finish view from following, or back to following from the finish view (the
  /// offset and speed it followed with, turning back to its starting angles).
  void ToggleFinishView();
  /// The camera's local Euler angles after one step toward `targetEuler`: each component covers
  /// 3 × Δt (clamped to 0..1) of its shortest turn, Δt being the physics step.
  carvex::Vec3 HandleNetRot(const carvex::Vec3& targetEuler) const;

  static void DescribeFields(carvex::Fields<CameraFollower>& f);

 protected:
  /// Captures the start view.
  void OnFirstFrame() override;
  /// Key C toggles the finish view.
  void OnFrame(float dt) override;
  /// Turns (finish view, or back from it after key C) and moves the camera toward its target.
  void OnPhysicsStep(float dt) override;

 private:
  void TraceMode();
  bool reportedNoTarget_ = false;
  /// The following offset from before the finish view, for going back with key C.
  carvex::Vec3 followOffset_{0.0f};
  /// Turning back to the starting angles after key C left the finish view.
  bool turningBack_ = false;
};
