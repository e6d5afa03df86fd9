#pragma once
// SettingForm: two toggles, vibration and sound, each shown by a mask over its button (the mask
// is shown while the thing is off), and the language button. The masks keep their state from one
// opening to the next.

#include "engine/scene/ref.h"
#include "game/ui/ugui_form.h"

namespace carvex {
class SceneObject;
template <typename C>
class Fields;
}  // namespace carvex

class SettingForm : public Kestrel::UI::UGuiForm {
 public:
  /// Shown while vibration is off.
  carvex::Ref<carvex::SceneObject> ObjMaskShake;
  /// Shown while sound is off.
  carvex::Ref<carvex::SceneObject> ObjMaskVoice;

  /// Toggles vibration.
  void ClickShake();
  /// Toggles sound: the groups "Music", "Sound" and "UISound" to 0 or 1, for this run only.
  void ClickVoice();
  /// Steps to the next language that has a table and keeps it as the player's choice; every open
  /// form shows the new words in the same frame.
  void ClickLanguage();
  /// Closes the form at once.
  void ClickClose();

  static void DescribeFields(carvex::Fields<SettingForm>& f);
};
