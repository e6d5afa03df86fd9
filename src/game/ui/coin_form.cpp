/*
 * Keeps a text in step with the saved coin count while the form is open. Opening shows the count
 * and subscribes to the coin event; closing unsubscribes. The event serves just as a signal: its
 * arguments are ignored and the count is read again from PlayerService, so code firing it must
 * store the new count first.
 */
#include "game/ui/coin_form.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/serial/fields.h"
#include "engine/ui/text.h"
#include "framework/event/event_pool.h"
#include "game/frame/game_entry.h"
#include "game/progress/game_events.h"
#include "game/progress/player_service.h"

void CoinForm::DescribeFields(carvex::Fields<CoinForm>& f) { f.Field("CoinText", &CoinForm::CoinText); }

void CoinForm::OnOpen(const std::any& userData) {
  UGuiForm::OnOpen(userData);
  // Shown directly, since the count already saved brings no event of its own.
  ShowCoins();
  if (carvex::EventPool* events = Kestrel::GameEntry::Event())
    events->Subscribe(KS::FreshCoinNumEventArgs::EventId,
                      carvex::EventHandler(this, &CoinForm::OnFreshCoinNumEventArgs));
}

void CoinForm::OnClose(bool isShutdown, const std::any& userData) {
  UGuiForm::OnClose(isShutdown, userData);
  if (carvex::EventPool* events = Kestrel::GameEntry::Event())
    events->Unsubscribe(KS::FreshCoinNumEventArgs::EventId,
                        carvex::EventHandler(this, &CoinForm::OnFreshCoinNumEventArgs));
}

void CoinForm::OnFreshCoinNumEventArgs(carvex::Object* sender, const carvex::EventArgs& e) {
  (void)sender;
  (void)e;
  carvex::Log::Info("收到金币增加事件");
  ShowCoins();
}

void CoinForm::OnClickClose() { Close(true); }

void CoinForm::ShowCoins() {
  PlayerService& service = PlayerService::Instance();
  // Before user data exists the counter shows 0.
  const int coins = service.HasUserData() ? service.UserData().CoinNum() : 0;
  if (carvex::Text* text = CoinText.Get()) text->SetText(std::to_string(coins));
  if (carvex::Trace::Enabled()) carvex::Trace::Emit("coin_counter", {{"coins", coins}});
}
