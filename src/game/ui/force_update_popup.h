#pragma once
// ForceUpdatePopup: the popup shown when the installed game is too old to play: "accept" opens
// the store (or download) page of the platform the game runs on, "cancel" quits. The version
// check copies it straight from its template, outside the form manager, so its buttons are
// bound on its first frame when no form opening has bound them already.

#include "engine/scene/ref.h"
#include "engine/serial/fields.h"
#include "game/ui/ugui_form.h"

namespace carvex {
class Button;
}

namespace Kestrel::UI::Common {

class ForceUpdatePopup : public UGuiForm {
 public:
  /// Scene fields.
  carvex::Ref<carvex::Button> btnAccept;
  carvex::Ref<carvex::Button> btnCancel;

  /// Opens the store page of the running platform from the build information ("LinuxAppUrl" on
  /// the desktop, "AndroidAppUrl" on Android); an empty address does nothing. The popup stays.
  void Accept();
  /// Shuts the framework down with its quit option: the game ends.
  void Cancel();

  static void DescribeFields(carvex::Fields<ForceUpdatePopup>& f);

 protected:
  /// After the form base's initialisation, binds Accept and Cancel to the two buttons.
  void OnInit(const std::any& userData) override;
  /// Binds the buttons when the popup was not opened through the form manager.
  void OnFirstFrame() override;

 private:
  void BindButtons();
  bool m_ButtonsBound = false;
};

}  // namespace Kestrel::UI::Common
