/*
 * Pays coins for a watched rewarded video. The click only starts the video; the outcome arrives in
 * the callback, which reports a refusal as a tip, or else stores the coins, announces them and
 * closes the form.
 */
#include "game/ui/coin_get_form.h"

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/scene/ref.h"
#include "framework/event/event_pool.h"
#include "game/frame/game_entry.h"
#include "game/progress/game_events.h"
#include "game/progress/player_service.h"
#include "game/services/ad_manager.h"
#include "game/ui/bubble_tip_popup.h"

void CoinGetForm::OnClickADCoin() {
  carvex::Log::Info("广告金币获取打印");
  AdManager* ad = Kestrel::GameEntry::Ad();
  if (!ad) {
    carvex::Log::Error("CoinGetForm: no AdManager; no video, no coins");
    return;
  }
  // A paid-out video pays even when the form was closed meanwhile; only the close needs it.
  carvex::Ref<CoinGetForm> self(this);
  ad->ShowAd(AdManager::AdsType::AT_RewardVideo, "广告金币获取",
             [self](std::any value, AdManager::CallBackStatus status) {
               (void)value;
               BubbleTipPopup::TipIfVideoRefused(self.Get(), status);
               // A skipped or closed video ends here without coins; a refused one has already
               // shown its tip.
               if (status != AdManager::CallBackStatus::CALL_SUCCESS) return;
               CoinGetForm* form = self.Get();
               PlayerService& service = PlayerService::Instance();
               service.SetCoinNum(
                   PlayerService::SaturatingAdd(service.UserData().CoinNum(), kAdCoins, 0, PlayerService::kMaxCoins));
               if (carvex::EventPool* events = Kestrel::GameEntry::Event()) {
                 // Fired after SetCoinNum, so a counter that reads the saved count on this event
                 // finds the new one. The sender is null when the form is gone.
                 events->Fire(form, KS::FreshCoinNumEventArgs::Create({}));
                 events->Fire(form, KS::BubbleTipEventArgs::Create(std::any(std::string("tip.coins_200"))));
               }
               if (form) form->Close();
             });
}

void CoinGetForm::OnClickClose() { Close(true); }
