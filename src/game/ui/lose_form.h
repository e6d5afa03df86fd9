#pragma once
// LoseForm: the form that opens when the knife touches the death ground. Its restart lays the
// same level out again and asks for the interstitial "全屏展示失败".

#include "engine/scene/ref.h"
#include "game/ui/ugui_form.h"

namespace carvex {
class SceneObject;
template <typename C>
class Fields;
}  // namespace carvex

class LoseForm : public Kestrel::UI::UGuiForm {
 public:
  /// Ignores the presses of its opening: it opens at the end of play, where the player is still tapping.
  LoseForm() { GuardEarlyPresses(); }

  /// Decorations of the template (the vibration and sound marks); the form's code leaves them be.
  carvex::Ref<carvex::SceneObject> ObjMaskShake;
  carvex::Ref<carvex::SceneObject> ObjMaskVoice;

  /// Lays the level out again, closes at once and asks for the interstitial.
  void ClickReStart();
  /// Closes the form at once.
  void ClickClose();

  static void DescribeFields(carvex::Fields<LoseForm>& f);
  static void RegisterActions();
};
