#pragma once
// SkinGetForm: a small popup whose progress bar fills from 10 to 44 per cent over 2 s.

#include <any>

#include "engine/scene/ref.h"
#include "game/ui/ugui_form.h"

namespace carvex {
class Slider;
class Text;
template <typename C>
class Fields;
}  // namespace carvex

class SkinGetForm : public Kestrel::UI::UGuiForm {
 public:
  /// The bar (value 0..1) and its per-cent text.
  carvex::Ref<carvex::Slider> slider;
  carvex::Ref<carvex::Text> sliderText;

  /// Closes the form at once.
  void OnClickClose();

  static void DescribeFields(carvex::Fields<SkinGetForm>& f);
  static void RegisterActions();

 protected:
  /// Counts from 10 to 44 over 2 s (OutQuad): the text shows the whole number, the bar a
  /// hundredth of it.
  void OnOpen(const std::any& userData) override;
};
