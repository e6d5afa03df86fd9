/*
 * Turns the finish coins of a won level into a payment and leads on to the next level. OnOpen
 * works out the reward and hides the way on behind a timer. Both reward buttons end in
 * StartPayment, the video one after a successful answer, and paying_ lets one payment through per
 * opening. IEAddCoin then books the coins, announces them and, after a short wait, calls
 * ClickReStart.
 */
#include "game/ui/win_form.h"

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "engine/serial/fields.h"
#include "engine/timer/timer_system.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_actions.h"
#include "framework/event/event_pool.h"
#include "game/frame/game_entry.h"
#include "game/gameplay/game_mgr.h"
#include "game/gameplay/map_mgr.h"
#include "game/gameplay/player_blade.h"
#include "game/progress/game_events.h"
#include "game/progress/player_service.h"
#include "game/services/ad_manager.h"
#include "game/ui/bubble_tip_popup.h"

void WinForm::DescribeFields(carvex::Fields<WinForm>& f) {
  f.Field("FinishCoinAddText", &WinForm::FinishCoinAddText);
  f.Field("ObjBtnNext", &WinForm::ObjBtnNext);
  f.Field("FinallyCoinGet", &WinForm::FinallyCoinGet);
  f.Field("ObjBtnFive", &WinForm::ObjBtnFive);
  f.Field("ObjFiveHint", &WinForm::ObjFiveHint);
  f.Field("TxtPlain", &WinForm::TxtPlain);
}

void WinForm::RegisterActions() {
  carvex::UIActions::Register<WinForm>("WinForm", "ClickAddCoin", &WinForm::ClickAddCoin);
  carvex::UIActions::Register<WinForm>("WinForm", "ClickADFive", &WinForm::ClickADFive);
  carvex::UIActions::Register<WinForm>("WinForm", "ClickReStart", &WinForm::ClickReStart);
  carvex::UIActions::Register<WinForm>("WinForm", "ClickClose", &WinForm::ClickClose);
}

void WinForm::OnInit(const std::any& userData) {
  UGuiForm::OnInit(userData);
  // Keeps the template's key before ShowRewardButtons can replace it with the "continue" one, so a
  // later opening with a reward can put it back. An empty key leaves kPlainLabel.
  if (const carvex::Text* label = TxtPlain.Get(); label && !label->key.empty()) plainLabel_ = label->key;
}

void WinForm::OnOpen(const std::any& userData) {
  UGuiForm::OnOpen(userData);
  paying_ = false;
  // 3 finish coins give 15 here; the video payment later makes that 75.
  FinallyCoinGet = PlayerService::Instance().FinshTableGetCoinNum() * kCoinsPerFinishCoin;
  if (carvex::Text* text = FinishCoinAddText.Get()) text->SetText(std::to_string(FinallyCoinGet));
  ShowRewardButtons();
  carvex::SceneObject* next = ObjBtnNext.Get();
  if (!next) {
    carvex::Log::Warning("WinForm: ObjBtnNext is not set; there is no way on from this form");
    return;
  }
  next->SetActive(false);
  // No owner: the buttons come back even if the form's object is hidden meanwhile; the weak
  // reference only keeps the timer from touching a destroyed object.
  carvex::Ref<carvex::SceneObject> buttons(next);
  carvex::TimerSystem::Of(GetWorld()).After(kNextButtonDelay, [buttons] {
    if (carvex::SceneObject* b = buttons.Get()) b->SetActive(true);
  });
}

void WinForm::ShowRewardButtons() {
  // Five times nothing is no offer: a win without finish coins leads on with one plain button.
  const bool something = FinallyCoinGet > 0;
  if (carvex::SceneObject* five = ObjBtnFive.Get()) five->SetActive(something);
  if (carvex::SceneObject* hint = ObjFiveHint.Get()) hint->SetActive(something);
  if (carvex::Text* label = TxtPlain.Get()) label->SetKey(something ? plainLabel_ : kNothingToTakeLabel);
}

void WinForm::ClickAddCoin() { StartPayment(false); }

void WinForm::ClickADFive() {
  AdManager* ads = Kestrel::GameEntry::Ad();
  if (!ads) {
    carvex::Log::Warning("WinForm: there is no ad manager; no video to watch");
    return;
  }
  carvex::Ref<WinForm> self(this);
  ads->ShowAd(AdManager::AdsType::AT_RewardVideo, "WinForm",
              [self](std::any, AdManager::CallBackStatus status) {
                WinForm* form = self.Get();
                // Stands ahead of the returns below, so it is called with every status; form may
                // be null here.
                BubbleTipPopup::TipIfVideoRefused(form, status);
                if (!form || status != AdManager::CallBackStatus::CALL_SUCCESS) return;
                if (!form->Available()) return;  // the form was left meanwhile: nothing to pay into
                form->StartPayment(true);
              });
}

// paying_ is set before the routine starts, so a second press is turned away at once. A video
// answer that arrives after the plain reward was taken ends here too.
void WinForm::StartPayment(bool isFive) {
  if (paying_) return;
  paying_ = true;
  StartRoutine(IEAddCoin(isFive));
}

carvex::Routine WinForm::IEAddCoin(bool isFive) {
  paying_ = true;
  const int gain = isFive ? FinallyCoinGet * kVideoFactor : FinallyCoinGet;
  PlayerService& player = PlayerService::Instance();
  PlayerService::GMUserData& user = player.UserData();
  // Read before the count changes: CheckOpenSkinGetForm below needs the old and the new total.
  const int before = user.CoinNum();
  user.SetCoinNum(PlayerService::SaturatingAdd(user.CoinNum(), gain, 0, PlayerService::kMaxCoins));
  // OnOpen computes the reward from this count, so zeroing it keeps the same coins from being paid
  // again at another opening.
  player.SetFinshTableGetCoinNum(0);
  player.SetCoinNum(user.CoinNum());
  if (carvex::EventPool* events = Kestrel::GameEntry::Event())
    events->Fire(this, KS::FreshCoinNumEventArgs::Create({}));
  // How far the coins now go towards the next knife.
  if (gain > 0) PlayerBlade::CheckOpenSkinGetForm(before, user.CoinNum());
  // The coins are booked and announced before this wait; what still hangs on it is the move to the
  // next level.
  co_await carvex::Wait(kPayToNextDelay);
  ClickReStart();
}

// Pays nothing itself; the finish coins are booked in IEAddCoin, which ends by calling this.
// Without a level builder it logs a warning but still asks for the ad and closes.
void WinForm::ClickReStart() {
  GameMgr* mgr = GameMgr::Instance();
  if (MapMgr* map = mgr ? mgr->_MapMgr.Get() : nullptr)
    map->StartNextLevel();
  else
    carvex::Log::Warning("WinForm: there is no level builder; the next level is not laid out");
  PlayerService::Instance().PrintFinshLevelAndShowAD();
  Close(true);
}

// Leaves without paying and without laying out the next level.
void WinForm::ClickClose() { Close(true); }
