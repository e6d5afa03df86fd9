/*
 * Makes the game's interface classes known to the engine by name, in one function that fills the
 * component table it is given. Names of button actions go to UIActions, either from here or from
 * the class's own RegisterActions. Each action is filed under a type name and a method name, so
 * the two sets of strings have to agree.
 */
#include "game/ui/game_ui_types.h"

#include "engine/serial/component_types.h"
#include "engine/ui/ui_actions.h"
#include "game/ui/bubble_tip_popup.h"
#include "game/ui/coin_form.h"
#include "game/ui/coin_get_form.h"
#include "game/ui/evaluate_form.h"
#include "game/ui/game_form.h"
#include "game/ui/grade_form.h"
#include "game/ui/lose_form.h"
#include "game/ui/main_view.h"
#include "game/ui/setting_form.h"
#include "game/ui/force_update_popup.h"
#include "game/ui/loading_page.h"
#include "game/ui/skin_form.h"
#include "game/ui/skin_get_form.h"
#include "game/ui/ugui_group_helper.h"
#include "game/ui/ui_combo_coin_item.h"
#include "game/ui/ui_combo_txt_item.h"
#include "game/ui/ui_first_level_hint.h"
#include "game/ui/ui_pulse_item.h"
#include "game/ui/ui_skin_item.h"
#include "game/ui/win_form.h"

namespace Kestrel::UI {

void RegisterGameUITypes(carvex::ComponentTypes& types) {
  using carvex::UIActions;
  // Needs no leading colons because it lives in this namespace; the forms written with :: are
  // global classes.
  types.Register<UGuiGroupHelper>("UGuiGroupHelper");

  types.Register<::GameForm>("GameForm");
  types.Register<::UIComboTxtItem>("UIComboTxtItem");
  types.Register<::UIComboCoinItem>("UIComboCoinItem");
  types.Register<::UIPulseItem>("UIPulseItem");
  types.Register<::UIFirstLevelHint>("UIFirstLevelHint");
  // The first string repeats the name registered for the type above. If a method is renamed, the
  // pointer fails to compile but the string does not, so text that refers to the action has to be
  // kept in step by hand.
  UIActions::Register("GameForm", "ClickDownJump", &::GameForm::ClickDownJump);
  UIActions::Register("GameForm", "ClickSettingForm", &::GameForm::ClickSettingForm);
  UIActions::Register("GameForm", "ClickSkinForm", &::GameForm::ClickSkinForm);
  UIActions::Register("GameForm", "RestartClick", &::GameForm::RestartClick);

  types.Register<::SettingForm>("SettingForm");
  UIActions::Register("SettingForm", "ClickShake", &::SettingForm::ClickShake);
  UIActions::Register("SettingForm", "ClickVoice", &::SettingForm::ClickVoice);
  UIActions::Register("SettingForm", "ClickLanguage", &::SettingForm::ClickLanguage);
  UIActions::Register("SettingForm", "ClickClose", &::SettingForm::ClickClose);

  types.Register<::CoinForm>("CoinForm");
  UIActions::Register("CoinForm", "OnClickClose", &::CoinForm::OnClickClose);

  types.Register<::CoinGetForm>("CoinGetForm");
  UIActions::Register("CoinGetForm", "OnClickADCoin", &::CoinGetForm::OnClickADCoin);
  UIActions::Register("CoinGetForm", "OnClickClose", &::CoinGetForm::OnClickClose);

  // No action is registered here for this popup.
  types.Register<::BubbleTipPopup>("BubbleTipPopup");

  types.Register<::MainView>("MainView");
  UIActions::Register("MainView", "ShowReward", &::MainView::ShowReward);
  UIActions::Register("MainView", "ShowInter", &::MainView::ShowInter);
  UIActions::Register("MainView", "ShowBanner", &::MainView::ShowBanner);
  UIActions::Register("MainView", "Review", &::MainView::Review);
  // Registered without its namespace, so the short name must not clash with that of a global
  // class.
  types.Register<Common::LoadingPage>("LoadingPage");
  // Has no actions here either, as it binds its accept and cancel buttons in its own code.
  types.Register<Common::ForceUpdatePopup>("ForceUpdatePopup");
  types.Register<::WinForm>("WinForm");
  ::WinForm::RegisterActions();
  types.Register<::LoseForm>("LoseForm");
  ::LoseForm::RegisterActions();
  // From WinForm on, the forms and the skin item list their own actions, so a new button method of
  // theirs is added in the class and not here.
  types.Register<::EvaluateForm>("EvaluateForm");
  ::EvaluateForm::RegisterActions();
  types.Register<::GradeForm>("GradeForm");
  ::GradeForm::RegisterActions();
  types.Register<::SkinForm>("SkinForm");
  ::SkinForm::RegisterActions();
  types.Register<::UISkinItem>("UISkinItem");
  ::UISkinItem::RegisterActions();
  types.Register<::SkinGetForm>("SkinGetForm");
  ::SkinGetForm::RegisterActions();
}

}  // namespace Kestrel::UI
