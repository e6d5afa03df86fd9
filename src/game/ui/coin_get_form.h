#pragma once
// CoinGetForm: offers 200 coins for watching a rewarded video. A paid-out video saves the coins,
// tells every coin counter and the tip bubble, and fades the form out; anything else leaves it
// open for another try.

#include "game/ui/ugui_form.h"

class CoinGetForm : public Kestrel::UI::UGuiForm {
 public:
  /// Ignores the presses of its opening: it opens under a tap on the shop's buy button.
  CoinGetForm() { GuardEarlyPresses(); }

  /// Coins one watched video pays.
  static constexpr int kAdCoins = 200;

  /// Asks for the rewarded video.
  void OnClickADCoin();
  /// Closes the form at once.
  void OnClickClose();
};
