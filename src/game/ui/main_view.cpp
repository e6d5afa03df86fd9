/*
 * Writes the preference "first_enter_menu" as 1 when it is absent and keeps a stored value.
 */
#include "game/ui/main_view.h"

#include "engine/storage/preferences.h"

void MainView::OnOpen(const std::any& userData) {
  UGuiForm::OnOpen(userData);
  carvex::Preferences preferences;
  if (!preferences.HasKey("first_enter_menu")) preferences.SetInt("first_enter_menu", 1);
}
