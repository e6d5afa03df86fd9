#pragma once
// WinForm: the form that opens when the knife reaches the finish spot. It shows the coins won on
// the finish table (five per finish coin) and pays them, plainly or five-fold after a rewarded
// video, then goes on to the next level with an interstitial ad. The buttons that lead on stay
// hidden for the first 2 s, so taps still coming from play cannot skip the result.

#include <any>
#include <cstdint>
#include <string>

#include "engine/scene/ref.h"
#include "engine/scene/routine.h"
#include "game/ui/ugui_form.h"

namespace carvex {
class SceneObject;
class Text;
template <typename C>
class Fields;
}  // namespace carvex

class WinForm : public Kestrel::UI::UGuiForm {
 public:
  /// Ignores the presses of its opening: it opens at the end of play, where the player is still tapping.
  WinForm() { GuardEarlyPresses(); }

  /// Coins paid per finish coin, and the factor of the rewarded-video payment.
  static constexpr int kCoinsPerFinishCoin = 5;
  static constexpr int kVideoFactor = 5;
  /// Seconds the next buttons stay hidden after the form opens (game time).
  static constexpr float kNextButtonDelay = 2.0f;
  /// Seconds between the coin event and the next level.
  static constexpr float kPayToNextDelay = 0.01f;

  /// Shows the coins won.
  carvex::Ref<carvex::Text> FinishCoinAddText;
  /// The buttons that lead on; hidden for the first kNextButtonDelay seconds.
  carvex::Ref<carvex::SceneObject> ObjBtnNext;
  /// Coins won on the finish table in this level; set when the form opens.
  int32_t FinallyCoinGet = 0;
  /// The five-fold video button and its hint: hidden when there is nothing to multiply.
  carvex::Ref<carvex::SceneObject> ObjBtnFive;
  carvex::Ref<carvex::SceneObject> ObjFiveHint;
  /// The plain reward's label: "继续" when the level paid nothing, the template's text otherwise.
  carvex::Ref<carvex::Text> TxtPlain;
  /// The string-table keys of the two labels ("继续", "直接领取").
  static constexpr const char* kNothingToTakeLabel = "win.continue";
  static constexpr const char* kPlainLabel = "win.plain";

  /// Takes the plain reward.
  void ClickAddCoin();
  /// Asks for a rewarded video ("WinForm"); a successful one pays five times the plain reward
  /// instead of it. Any other answer pays nothing and leaves the form as it was.
  void ClickADFive();
  /// Goes on to the next level, asks for the interstitial "全屏展示胜利" and closes at once.
  void ClickReStart();
  /// Closes the form at once.
  void ClickClose();
  /// Pays the coins (FinallyCoinGet, five times that with `isFive`), zeroes the finish coins,
  /// saves the record, announces the new count, waits 0.01 s and goes on to the next level.
  carvex::Routine IEAddCoin(bool isFive);

  /// True from the start of a payment until the form opens again: a second press of a reward
  /// button (or a late video answer) in that time pays nothing more.
  bool Paying() const { return paying_; }

  static void DescribeFields(carvex::Fields<WinForm>& f);
  /// The template's handler names ("WinForm.ClickAddCoin", ...).
  static void RegisterActions();

 protected:
  void OnInit(const std::any& userData) override;
  void OnOpen(const std::any& userData) override;

 private:
  void StartPayment(bool isFive);
  /// Offers the five-fold video only for a reward above 0.
  void ShowRewardButtons();

  /// The key of the plain button's label as the template gives it.
  std::string plainLabel_ = kPlainLabel;

  bool paying_ = false;
};
