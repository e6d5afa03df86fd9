/*
 * Plays a fixed counting animation each time the popup opens: one tween value feeds both the bar
 * and its text. It does not read real progress or the data passed to OnOpen.
 */
#include "game/ui/skin_get_form.h"

#include <cmath>
#include <string>

#include "engine/scene/scene_object.h"
#include "engine/serial/fields.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_actions.h"

void SkinGetForm::DescribeFields(carvex::Fields<SkinGetForm>& f) {
  f.Field("slider", &SkinGetForm::slider);
  f.Field("sliderText", &SkinGetForm::sliderText);
}

void SkinGetForm::RegisterActions() {
  carvex::UIActions::Register<SkinGetForm>("SkinGetForm", "OnClickClose", &SkinGetForm::OnClickClose);
}

void SkinGetForm::OnOpen(const std::any& userData) {
  UGuiForm::OnOpen(userData);
  // The tween callback holds its own copies of the references and checks them at every step, so it
  // needs neither `this` nor both widgets.
  carvex::Ref<carvex::Slider> bar = slider;
  carvex::Ref<carvex::Text> label = sliderText;
  carvex::TweenSystem::Of(GetWorld()).FromTo<float>(
      &GetObject(), 10.0f, 44.0f,
      [bar, label](const float& value) {
        // Floor keeps the number from running ahead of the bar: 27.9 shows "27" while the bar
        // stands at 0.279.
        if (carvex::Text* text = label.Get()) text->SetText(std::to_string(static_cast<int>(std::floor(value))));
        if (carvex::Slider* s = bar.Get()) s->SetValue(value * 0.01f);
      },
      2.0f, carvex::Ease::OutQuad);
}

void SkinGetForm::OnClickClose() { Close(true); }
