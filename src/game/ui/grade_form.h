#pragma once
// GradeForm: a rate-the-game popup whose two buttons only close it. Nothing in the game opens it
// yet; it works as a stand-alone popup.

#include "game/ui/ugui_form.h"

class GradeForm : public Kestrel::UI::UGuiForm {
 public:
  /// The rate button: closes with the fade-out.
  void OnClickGrade();
  /// The close button: closes at once.
  void OnClickClose();

  static void RegisterActions();
};
