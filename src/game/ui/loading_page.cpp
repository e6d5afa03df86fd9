/*
 * Runs a page with a progress bar and a notice panel over the form's own open and close. OnOpen
 * stamps the time, and Dismiss measures from that stamp to decide between fading at once and
 * waiting on a timer. The flag dismissing_ and the counter dismissal_ tie a waiting timer to the
 * Dismiss call that started it. The notice calls first bind their buttons and then go through
 * ShowNotice, which picks the visible buttons and turns the panel on last.
 */
#include "game/ui/loading_page.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/timer/timer_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"

namespace Kestrel::UI::Common {

void LoadingPage::DescribeFields(carvex::Fields<LoadingPage>& f) {
  f.Field("progress", &LoadingPage::progress);
  f.Field("progressText", &LoadingPage::progressText);
  f.Field("noticePanel", &LoadingPage::noticePanel);
  f.Field("noticeText", &LoadingPage::noticeText);
  f.Field("retryButton", &LoadingPage::retryButton);
  f.Field("downloadButton", &LoadingPage::downloadButton);
  f.Field("quitButton", &LoadingPage::quitButton);
  f.Field("offlineButton", &LoadingPage::offlineButton);
}

// Scales in double and does not clamp: 0.425 with 2 decimals gives "42.50%", and 1.2 gives
// "120.00%". The doubled percent sign in the format prints one.
std::string LoadingPage::FormatPercent(float value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f%%", decimals, static_cast<double>(value) * 100.0);
  return text;
}

void LoadingPage::OnOpen(const std::any& userData) {
  UGuiForm::OnOpen(userData);
  // Comes after the base OnOpen, so that a fade-in begun there cannot go on changing the alpha set
  // below.
  StopAllRoutines();
  if (auto* group = GetComponent<carvex::CanvasGroup>()) {
    group->alpha = 1.0f;
    // Dismiss turned this off; a page opened again must block taps once more.
    group->blocksRaycasts = true;
  }
  openedAt_ = GetWorld().GetTime().Now();
  dismissing_ = false;
}

// Raising the counter makes a timer still waiting from Dismiss stale. Clearing the flag alone
// would not do: a reopened page that is dismissed again sets it back to true.
void LoadingPage::OnClose(bool isShutdown, const std::any& userData) {
  dismissing_ = false;
  ++dismissal_;
  UGuiForm::OnClose(isShutdown, userData);
}

void LoadingPage::Dismiss() {
  if (dismissing_) return;
  dismissing_ = true;
  // What it covered is ready: taps from now on play, as they did when the page went at once.
  if (auto* group = GetComponent<carvex::CanvasGroup>()) group->blocksRaycasts = false;
  // Opened at 10.0 and dismissed at 10.2, the page has 0.4 s left to stay; dismissed at 11.0 the
  // result is -0.4 and the fade starts now.
  const double left = openedAt_ + kMinShowTime - GetWorld().GetTime().Now();
  if (left <= 0.0) {
    FadeOut();
    return;
  }
  // A timer of an earlier opening that was closed some other way must not cut this one short.
  const unsigned dismissal = ++dismissal_;
  // The timer may fire after the page is gone, so the callback holds a Ref and tests it instead of
  // using `this`.
  carvex::Ref<LoadingPage> self(this);
  carvex::TimerSystem::Of(GetWorld()).After(static_cast<float>(left), [self, dismissal] {
    if (LoadingPage* page = self.Get(); page && page->dismissing_ && page->dismissal_ == dismissal) page->FadeOut();
  });
}

void LoadingPage::FadeOut() {
  Close(false);  // the form's close fade: kFadeOutTime from full strength
}

void LoadingPage::UpdateProgress(float value) {
  if (carvex::Slider* slider = progress.Get()) slider->SetValue(value);
  if (carvex::Text* text = progressText.Get()) text->SetText(FormatPercent(value, 2));
}

void LoadingPage::SetProgress(float value, const std::string& description) {
  if (carvex::Slider* slider = progress.Get()) slider->SetValue(value);
  if (carvex::Text* text = progressText.Get()) text->SetText(description);
}

// The notice is hidden before the action runs, so an action that fails again at once can put up a
// new notice that stays. An empty action just hides the notice.
void LoadingPage::Bind(const carvex::Ref<carvex::Button>& button, std::function<void()> action) {
  carvex::Button* b = button.Get();
  if (!b) return;
  b->SetClickHandler([this, action = std::move(action)] {
    HideNotice();
    if (action) action();
  });
}

// `retry` chooses between two button sets: retry with an optional offline button, or download with
// quit. Every button's state is set on each call, because the last notice may have used the other
// set.
void LoadingPage::ShowNotice(const std::string& message, std::vector<std::string> args, bool retry, bool offline) {
  if (carvex::Text* text = noticeText.Get()) text->SetKey(message, std::move(args));
  if (carvex::Button* b = retryButton.Get()) {
    b->GetObject().SetActive(retry);
    // Alone it sits in the middle; beside "play offline" on the left, as "download" does.
    if (carvex::UIRect* rect = carvex::UIRect::Find(b->GetObject())) {
      rect->anchoredPosition.x = offline ? -205.0f : 0.0f;
      rect->sizeDelta.x = offline ? 380.0f : 440.0f;
    }
  }
  if (carvex::Button* b = offlineButton.Get()) b->GetObject().SetActive(offline);
  if (carvex::Button* b = downloadButton.Get()) b->GetObject().SetActive(!retry);
  if (carvex::Button* b = quitButton.Get()) b->GetObject().SetActive(!retry);
  if (carvex::SceneObject* panel = noticePanel.Get()) panel->SetActive(true);
}

void LoadingPage::ShowFailure(const std::string& message, std::function<void()> onRetry) {
  Bind(retryButton, std::move(onRetry));
  // `offline` defaults to false here, which also hides an offline button left from an earlier
  // notice.
  ShowNotice(message, {}, true);
}

void LoadingPage::ShowFailure(const std::string& message, std::function<void()> onRetry,
                              std::function<void()> onOffline) {
  Bind(retryButton, std::move(onRetry));
  Bind(offlineButton, std::move(onOffline));
  ShowNotice(message, {}, true, true);
}

void LoadingPage::ShowDownloadPrompt(const std::string& message, std::vector<std::string> args,
                                     std::function<void()> onDownload, std::function<void()> onQuit) {
  Bind(downloadButton, std::move(onDownload));
  Bind(quitButton, std::move(onQuit));
  ShowNotice(message, std::move(args), false);
}

void LoadingPage::HideNotice() {
  if (carvex::SceneObject* panel = noticePanel.Get()) panel->SetActive(false);
}

bool LoadingPage::NoticeShown() const {
  const carvex::SceneObject* panel = noticePanel.Get();
  return panel && panel->ActiveSelf();
}

// HideNotice turns off the panel but leaves the text in place, so visibility has to be checked
// before the text is returned.
std::string LoadingPage::NoticeMessage() const {
  const carvex::Text* text = noticeText.Get();
  return NoticeShown() && text ? text->text : std::string();
}

}  // namespace Kestrel::UI::Common
