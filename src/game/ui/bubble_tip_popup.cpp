/*
 * Shows tips by listening to the tip event from init onwards. A fired event reaches OnRefresh,
 * which takes the text key out of it and hands it to OnSequence; that sets the text, puts the
 * bubble back at rest and starts a new fade. The running tween is kept in _sequence so that the
 * next tip can stop it. TipIfVideoRefused goes through the same event, so its callers need no
 * pointer to the form.
 */
#include "game/ui/bubble_tip_popup.h"

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/scene/world.h"
#include "engine/serial/fields.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_tweens.h"
#include "framework/event/event_pool.h"
#include "game/frame/game_entry.h"
#include "game/progress/game_events.h"

void BubbleTipPopup::DescribeFields(carvex::Fields<BubbleTipPopup>& f) {
  f.Field("txtContent", &BubbleTipPopup::txtContent);
  f.Field("group", &BubbleTipPopup::group);
  f.Field("tran", &BubbleTipPopup::tran);
}

bool BubbleTipPopup::TipIfVideoRefused(carvex::Object* sender, AdManager::CallBackStatus status) {
  using Status = AdManager::CallBackStatus;
  if (status != Status::CALL_FALIED && status != Status::CALL_LOADFALIED && status != Status::CALL_ERROR &&
      status != Status::CALL_INVALID)
    return false;
  // Wrapped in std::string because OnRefresh casts to exactly that type; a bare literal would be
  // held as const char* and rejected.
  if (carvex::EventPool* events = Kestrel::GameEntry::Event())
    events->Fire(sender, KS::BubbleTipEventArgs::Create(std::any(std::string(kVideoRefusedTip))));
  return true;
}

void BubbleTipPopup::OnInit(const std::any& userData) {
  UGuiForm::OnInit(userData);
  if (carvex::UIRect* rect = tran.Get()) rect->SetAnchoredPosition(carvex::Vec2(0.0f));
  if (carvex::CanvasGroup* g = group.Get()) g->alpha = 1.0f;
  // Never removed: the bubble stays for the whole run.
  if (carvex::EventPool* events = Kestrel::GameEntry::Event())
    events->Subscribe(KS::BubbleTipEventArgs::EventId, carvex::EventHandler(this, &BubbleTipPopup::OnRefresh));
}

void BubbleTipPopup::OnOpen(const std::any& userData) {
  UGuiForm::OnOpen(userData);
  if (carvex::UIRect* rect = tran.Get()) rect->SetAnchoredPosition(carvex::Vec2(0.0f));
  // Invisible until OnSequence raises the alpha for a tip.
  if (carvex::CanvasGroup* g = group.Get()) g->alpha = 0.0f;
}

void BubbleTipPopup::OnRefresh(carvex::Object* sender, const carvex::EventArgs& e) {
  (void)sender;
  const auto& tip = static_cast<const KS::BubbleTipEventArgs&>(e);
  const std::string* text = std::any_cast<std::string>(&tip.UserData);
  if (!text) {
    carvex::Log::Error("BubbleTipPopup: a tip event without a text; nothing shown");
    return;
  }
  OnSequence(*text);
}

void BubbleTipPopup::OnSequence(const std::string& content) {
  carvex::Text* text = txtContent.Get();
  if (text) text->SetKey(content);  // a tip names its text by key
  carvex::UIRect* rect = tran.Get();
  carvex::CanvasGroup* g = group.Get();
  if (rect) rect->SetAnchoredPosition(carvex::Vec2(0.0f));
  if (g) g->alpha = 1.0f;
  // Two live sequences would both drive the same alpha and position. A tip arriving 2 s after
  // another cuts it off 1 s into its fade, and ends 2.8 s later itself.
  if (_sequence.IsActive()) _sequence.Kill();
  _sequence = {};
  if (carvex::Trace::Enabled())
    carvex::Trace::Emit("tip", {{"key", content}, {"text", text ? text->text : content}});
  if (!rect || !g) return;
  carvex::TweenSystem& tweens = carvex::TweenSystem::Of(GetWorld());
  _sequence = tweens.Sequence(&GetObject());
  _sequence.Insert(0.0f, carvex::TweenAlpha(*g, 0.0f, kFade));
  _sequence.Insert(0.0f, carvex::TweenAnchorPosY(*rect, kRise, kFade));
  _sequence.SetDelay(kHold);
  _sequence.Play();
}
