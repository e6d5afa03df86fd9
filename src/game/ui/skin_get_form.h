#pragma once
// SkinGetForm: the new-knife progress popup. Opened with a Progress after a won level's coins are
// paid, it shows the saved coins as a share of the price of the cheapest skin that coins still
// unlock, its bar running from the share before the payment to the share after it over 2 s
// (OutQuad); at 100 % its button opens the shop with that skin chosen, below it just closes the
// popup. It closes on the next jump, on its buttons, or by itself a while after the bar is full.
// Opened without a Progress its bar fills from 10 to 44 per cent.

#include <any>
#include <cstdint>
#include <optional>

#include "engine/scene/ref.h"
#include "engine/scene/routine.h"
#include "game/ui/ugui_form.h"

namespace carvex {
class EventArgs;
class Image;
class Object;
class Slider;
class Text;
template <typename C>
class Fields;
}  // namespace carvex

class SkinGetForm : public Kestrel::UI::UGuiForm {
 public:
  /// Ignores the presses of its opening: it opens under the tap that took the win's coins.
  SkinGetForm() { GuardEarlyPresses(); }

  /// What the popup shows: the skin and the coins before and after the payment.
  struct Progress {
    int32_t skinId = 0;
    int32_t price = 0;
    int32_t coinsBefore = 0;
    int32_t coinsAfter = 0;
    /// Per cent of the price the coins make, 0 to 100.
    static float Share(int32_t coins, int32_t price);
  };

  /// Seconds of the bar's run, and how long the popup stays once it has run.
  static constexpr float kFillTime = 2.0f;
  static constexpr float kStayTime = 3.0f;

  /// The bar (value 0..1) and its per-cent text.
  carvex::Ref<carvex::Slider> slider;
  carvex::Ref<carvex::Text> sliderText;
  /// "N coins to go" or "enough coins"; the skin's picture; the action button's label.
  carvex::Ref<carvex::Text> caption;
  carvex::Ref<carvex::Image> picture;
  carvex::Ref<carvex::Text> actionLabel;

  /// The progress towards the cheapest locked skin that coins buy, for `coinsAfter` saved coins
  /// of which `coinsBefore` were there before this payment; none when no such skin is locked.
  static std::optional<Progress> ProgressFor(int32_t coinsBefore, int32_t coinsAfter);

  /// Closes the form at once.
  void OnClickClose();
  /// At 100 %: opens the shop with the skin chosen; below: closes the popup.
  void OnClickAction();
  /// The player taps on to play: the popup goes.
  void OnJumpClickDownEventArgs(carvex::Object* sender, const carvex::EventArgs& e);

  /// What the popup shows now (none when it was opened without a Progress).
  const std::optional<Progress>& Shown() const { return shown_; }

  static void DescribeFields(carvex::Fields<SkinGetForm>& f);
  static void RegisterActions();

 protected:
  void OnOpen(const std::any& userData) override;
  void OnClose(bool isShutdown, const std::any& userData) override;

 private:
  carvex::Routine CloseLater();

  std::optional<Progress> shown_;
  bool subscribed_ = false;
};
