#pragma once
// MainView: a test view with four buttons that do nothing; the game never opens it.

#include <any>

#include "game/ui/ugui_form.h"

class MainView : public Kestrel::UI::UGuiForm {
 public:
  void ShowReward() {}
  void ShowInter() {}
  void ShowBanner() {}
  void Review() {}

 protected:
  void OnOpen(const std::any& userData) override;
};
