#pragma once
// SettingForm: two toggles, vibration and sound, each shown by a mask over its button (the mask
// is shown while the thing is off), and the language button. Each toggle is stored
// ("Setting.VibrationOn", "Setting.SoundOn"), so a mute stays a mute in the next run; the launch
// applies them, and the masks show them whenever the form opens. Before a toggle was first used
// the masks keep the state they have (the template's at first).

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

  /// Toggles vibration and stores the new state.
  void ClickShake();
  /// Toggles sound: the groups "Music", "Sound" and "UISound" to 0 or 1 (their stored volumes
  /// stay as they are), and stores the new state.
  void ClickVoice();
  /// Steps to the next language that has a table and keeps it as the player's choice; every open
  /// form shows the new words in the same frame.
  void ClickLanguage();
  /// Closes the form at once.
  void ClickClose();

  static void DescribeFields(carvex::Fields<SettingForm>& f);

 protected:
  /// Shows the stored toggles on the masks.
  void OnOpen(const std::any& userData) override;
};
