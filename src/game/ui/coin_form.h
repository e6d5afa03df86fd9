#pragma once
// CoinForm: the coin counter. It shows the saved coin count and follows every coin change while
// it is open (the HUD's and the shop's counters may be open together; both follow).

#include <any>

#include "engine/scene/ref.h"
#include "game/ui/ugui_form.h"

namespace carvex {
class EventArgs;
class Object;
class Text;
template <typename C>
class Fields;
}  // namespace carvex

class CoinForm : public Kestrel::UI::UGuiForm {
 public:
  /// The coin count.
  carvex::Ref<carvex::Text> CoinText;

  void OnFreshCoinNumEventArgs(carvex::Object* sender, const carvex::EventArgs& e);
  /// Closes the counter at once.
  void OnClickClose();

  static void DescribeFields(carvex::Fields<CoinForm>& f);

 protected:
  void OnOpen(const std::any& userData) override;
  void OnClose(bool isShutdown, const std::any& userData) override;

 private:
  void ShowCoins();
};
