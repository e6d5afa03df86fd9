#pragma once
// UIComboCoinItem: the coin that pops up over a slice on the finish table. Each one adds a
// finish coin (paid out by the win form); it grows from 0.4 to full size over one second while it
// stays over the world point of the slice, then goes.

#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/routine.h"

namespace carvex {
class Camera;
class SceneObject;
class UIRect;
template <typename C>
class Fields;
}  // namespace carvex

class UIComboCoinItem : public carvex::Component {
 public:
  /// The coin picture.
  carvex::Ref<carvex::SceneObject> CoinTransf;
  /// World position the coin stays over.
  carvex::Vec3 FollowPos{0.0f};
  /// The rect of CoinTransf.
  carvex::Ref<carvex::UIRect> _rectTransform;
  /// The scene camera (the camera rig's).
  carvex::Ref<carvex::Camera> cameraMain;
  /// Whether the coin still follows FollowPos.
  bool isFollow = true;
  /// Half the screen in pixels, as the item first saw it (see UIComboTxtItem).
  carvex::Vec3 screenHalfVect3{0.0f};
  /// Game time the item started, and the stack slot it took then (0: on its point; each higher
  /// slot one step above, so items started together stay readable; -1 before Init).
  double StartedAt = 0.0;
  int StackSlot = -1;

  /// Starts the coin over `_FollowPos`.
  void Init(carvex::Vec3 _FollowPos);
  /// Routine: counts the coin, grows it over `waitTimeFly` seconds, then removes the item.
  /// `waitTimeFlyStay` is not used.
  carvex::Routine IEWaitTimeStopFollow(float waitTimeFly, float waitTimeFlyStay);

  static void DescribeFields(carvex::Fields<UIComboCoinItem>& f);

 protected:
  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame(float dt) override;

 private:
  void Follow();
};
