#pragma once
// UIComboTxtItem: the "+N" that flies over a slice. It grows from 0.4 to full size and fades
// to 0.3 over one second while it stays over the world point of the slice, then goes.

#include <cstdint>

#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace carvex {
class Camera;
class Text;
class UIRect;
template <typename C>
class Fields;
}  // namespace carvex

class UIComboTxtItem : public carvex::Component {
 public:
  /// The "+N" text.
  carvex::Ref<carvex::Text> textShow;
  /// World position the text stays over.
  carvex::Vec3 FollowPos{0.0f};
  /// The rect of textShow.
  carvex::Ref<carvex::UIRect> _rectTransform;
  /// The scene camera (the camera rig's).
  carvex::Ref<carvex::Camera> cameraMain;
  /// Half the screen in pixels, as the item first saw it (kept for code that reads it; the
  /// placement itself goes through the canvas's own mapping, see AnchoredPositionOver).
  carvex::Vec3 screenHalfVect3{0.0f};
  /// Game time the item started, and the stack slot it took then (0: on its point; each higher
  /// slot one step above, so items started together stay readable; -1 before Init).
  double StartedAt = 0.0;
  int StackSlot = -1;

  /// Yellow of a perfect-combo "+2".
  static constexpr carvex::Color kComboTwoColor{1.0f, 0.92f, 0.016f, 1.0f};
  /// Seconds the text lives (and grows and fades).
  static constexpr float kLife = 1.0f;

  /// Starts the text: "+addNum" over `_FollowPos`.
  void Init(int32_t addNum, carvex::Vec3 _FollowPos);

  static void DescribeFields(carvex::Fields<UIComboTxtItem>& f);

 protected:
  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame(float dt) override;

 private:
  void Follow();
};
