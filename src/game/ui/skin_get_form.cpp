/*
 * Turns a coin payment into a popup that fills a bar towards a skin's price. ProgressFor picks the
 * skin and packs the numbers into a Progress. OnOpen takes that Progress out of the std::any and
 * keeps it in shown_, which then decides the caption, the button label, the ends of the bar's run
 * and what OnClickAction does. The timer and the jump event are armed only with a Progress, and
 * both leave through the fading Close(), while the buttons close without a fade.
 */
#include "game/ui/skin_get_form.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/scene/scene_object.h"
#include "engine/serial/fields.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_actions.h"
#include "framework/event/event_handler.h"
#include "framework/event/event_pool.h"
#include "game/frame/game_entry.h"
#include "game/progress/game_events.h"
#include "game/progress/player_skin_date.h"
#include "game/ui/skin_form.h"
#include "game/ui/ui_extension.h"

namespace {

/// The lock type of skins that coins buy.
constexpr int kCoinLock = 1;

// `value` is in per cent. The text rounds down, so 99.7 reads "99" and "100" appears only when the
// full price is reached, while the slider takes the unrounded share: 44.7 gives "44" and 0.447.
void ShowShare(const carvex::Ref<carvex::Slider>& bar, const carvex::Ref<carvex::Text>& label, float value) {
  if (carvex::Text* text = label.Get()) text->SetText(std::to_string(static_cast<int>(std::floor(value))));
  if (carvex::Slider* s = bar.Get()) s->SetValue(value * 0.01f);
}

}  // namespace

float SkinGetForm::Progress::Share(int32_t coins, int32_t price) {
  // A skin priced at zero or less counts as fully paid, which also keeps the division below from
  // dividing by zero.
  if (price <= 0) return 100.0f;
  // Worked in float so that the integers don't truncate: 30 coins of 120 give 25. Coins beyond the
  // price stop at 100, so 150 of 120 gives 100 and not 125.
  return std::clamp(100.0f * static_cast<float>(coins) / static_cast<float>(price), 0.0f, 100.0f);
}

void SkinGetForm::DescribeFields(carvex::Fields<SkinGetForm>& f) {
  f.Field("slider", &SkinGetForm::slider);
  f.Field("sliderText", &SkinGetForm::sliderText);
  f.Field("caption", &SkinGetForm::caption);
  f.Field("picture", &SkinGetForm::picture);
  f.Field("actionLabel", &SkinGetForm::actionLabel);
}

void SkinGetForm::RegisterActions() {
  carvex::UIActions::Register<SkinGetForm>("SkinGetForm", "OnClickClose", &SkinGetForm::OnClickClose);
  carvex::UIActions::Register<SkinGetForm>("SkinGetForm", "OnClickAction", &SkinGetForm::OnClickAction);
}

std::optional<SkinGetForm::Progress> SkinGetForm::ProgressFor(int32_t coinsBefore, int32_t coinsAfter) {
  PlayerSkinDate& skins = PlayerSkinDate::Instance();
  if (!skins.HasSkinData()) return std::nullopt;
  // The comparison is strict, so the first of equally cheap skins stays chosen: prices 300, 200,
  // 200 give the second entry.
  const PlayerSkinDate::SkinItemData* cheapest = nullptr;
  for (const PlayerSkinDate::SkinItemData& skin : skins.GetSkinData())
    if (skin.IsLock() && skin.LockType() == kCoinLock && (!cheapest || skin.CoinPay() < cheapest->CoinPay()))
      cheapest = &skin;
  if (!cheapest) return std::nullopt;
  return Progress{cheapest->ID(), cheapest->CoinPay(), coinsBefore, coinsAfter};
}

void SkinGetForm::OnOpen(const std::any& userData) {
  // Has to come first: the base's fade-in stops all routines of the form, so a CloseLater started
  // before this call would be lost.
  UGuiForm::OnOpen(userData);
  // The pointer form of any_cast gives null for empty or different data instead of throwing.
  // shown_ is then cleared, so a form opened again doesn't show the Progress of its last opening.
  const Progress* progress = std::any_cast<Progress>(&userData);
  shown_ = progress ? std::optional<Progress>(*progress) : std::nullopt;
  float from = 10.0f, to = 44.0f;
  if (shown_) {
    from = Progress::Share(shown_->coinsBefore, shown_->price);
    to = Progress::Share(shown_->coinsAfter, shown_->price);
    // Compares the coins themselves, not the rounded share: at 299 of 300 the caption still asks
    // for 1 coin.
    const bool ready = shown_->coinsAfter >= shown_->price;
    if (carvex::Text* text = caption.Get()) {
      if (ready)
        text->SetKey("skin_get.ready");
      else
        text->SetKey("skin_get.need", {std::to_string(shown_->price - shown_->coinsAfter)});
    }
    if (carvex::Text* label = actionLabel.Get()) label->SetKey(ready ? "skin_get.go" : "skin_get.ok");
    for (const PlayerSkinDate::SkinItemData& skin : PlayerSkinDate::Instance().GetSkinData()) {
      if (skin.ID() != shown_->skinId) continue;
      // The callback holds its own Ref instead of `this` and checks it when the sprite arrives,
      // since the picture may be gone by then.
      carvex::Ref<carvex::Image> icon = picture;
      Kestrel::UI::UIExtension::LoadSprite(
          Kestrel::GameEntry::UI(), "Assets/Project/Textures/SkinTextures/" + skin.PictureStr() + ".png",
          [icon](std::shared_ptr<const carvex::Sprite> sprite) {
            if (carvex::Image* image = icon.Get()) image->SetSprite(std::move(sprite));
          });
    }
    if (carvex::Trace::Enabled())
      carvex::Trace::Emit("skin_progress", {{"skin", shown_->skinId}, {"price", shown_->price},
                                            {"from", from}, {"to", to}});
  }
  // Sets the starting share at once, so the bar doesn't show its template value before the tween's
  // first step.
  ShowShare(slider, sliderText, from);
  carvex::Ref<carvex::Slider> bar = slider;
  carvex::Ref<carvex::Text> label = sliderText;
  carvex::TweenSystem::Of(GetWorld()).FromTo<float>(
      &GetObject(), from, to, [bar, label](const float& value) { ShowShare(bar, label, value); }, kFillTime,
      carvex::Ease::OutQuad);
  if (shown_) {
    StartRoutine(CloseLater());
    // subscribed_ records whether Subscribe succeeded. It prevents a second subscription and tells
    // OnClose whether there is one to remove.
    if (!subscribed_) {
      if (carvex::EventPool* events = Kestrel::GameEntry::Event())
        subscribed_ = events->Subscribe(KS::JumpClickDownEventArgs::EventId,
                                        carvex::EventHandler(this, &SkinGetForm::OnJumpClickDownEventArgs));
    }
  }
}

void SkinGetForm::OnClose(bool isShutdown, const std::any& userData) {
  // The handler is built anew, so it must name the same object and method as in OnOpen. The flag
  // is cleared even when the event pool is already gone.
  if (subscribed_) {
    if (carvex::EventPool* events = Kestrel::GameEntry::Event())
      events->Unsubscribe(KS::JumpClickDownEventArgs::EventId,
                          carvex::EventHandler(this, &SkinGetForm::OnJumpClickDownEventArgs));
    subscribed_ = false;
  }
  UGuiForm::OnClose(isShutdown, userData);
}

carvex::Routine SkinGetForm::CloseLater() {
  // Counted from the opening: 2 s of filling plus 3 s of staying, so the fade-out begins after 5
  // s.
  co_await carvex::Wait(kFillTime + kStayTime);
  Close();
}

void SkinGetForm::OnJumpClickDownEventArgs(carvex::Object* sender, const carvex::EventArgs& e) {
  (void)sender;
  (void)e;
  // Close() stops the form's routines, CloseLater among them, so the timer can't fire after a jump
  // has begun the closing.
  if (Available()) Close();
}

void SkinGetForm::OnClickAction() {
  // The same test as in OnOpen, so the button does what its label says. Without a Progress it just
  // closes.
  if (shown_ && shown_->coinsAfter >= shown_->price) {
    Kestrel::UI::UIExtension::OpenUI(Kestrel::GameEntry::UI(), "Game/SkinForm", "Middle", false, false,
                                     SkinForm::Choose{shown_->skinId});
  }
  Close(true);
}

void SkinGetForm::OnClickClose() { Close(true); }
