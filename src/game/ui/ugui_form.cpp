/*
 * Carries a form from init to close and keeps its alpha, press guard and sorting order consistent.
 * OnInit stores the root canvas and canvas group that the later methods work on; without the
 * group, fades and guard are skipped. Both FadeIn and Close stop all routines before starting a
 * fade, so two fades never pull at the alpha together, and a subclass must start its own routines
 * after the base OnOpen. The press guard is a deadline in game time, set at opening and checked in
 * OnUpdate. Closing ends at the form manager, directly or after the fade.
 */
#include "game/ui/ugui_form.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "framework/registry/component_registry.h"
#include "framework/ui/form.h"
#include "framework/ui/form_group.h"
#include "framework/ui/form_manager.h"
#include "game/frame/game_entry.h"
#include "game/frame/sound_extension.h"
#include "game/ui/ugui_group_helper.h"
#include "game/ui/ui_extension.h"

namespace Kestrel::UI {
namespace {

// The form manager the game closes forms through; a world that has a form manager but no
// GameEntry yet (tools, tests) still closes through its own.
carvex::FormManager* UIManagerFor(const carvex::Component& form) {
  // The result is null when neither place has a form manager, and it goes to CloseUIForm as it is.
  if (carvex::FormManager* ui = GameEntry::UI()) return ui;
  const carvex::ComponentRegistry* registry = carvex::ComponentRegistry::Find(form.GetWorld());
  return registry ? registry->Get<carvex::FormManager>() : nullptr;
}

}  // namespace

UGuiForm::UGuiForm() = default;
UGuiForm::~UGuiForm() = default;

int UGuiForm::Depth() const {
  const carvex::Canvas* canvas = m_CachedCanvas.Get();
  return canvas ? canvas->sortingOrder : 0;
}

void UGuiForm::Close() { Close(false); }

void UGuiForm::Close(bool ignoreFade) {
  // Ends a running fade-in, which would otherwise raise the alpha while CloseCo lowers it. A
  // second Close during the fade-out drops the first CloseCo here, so that one never reaches its
  // own CloseUIForm call.
  StopAllRoutines();
  if (ignoreFade) {
    UIExtension::CloseUIForm(UIManagerFor(*this), this);
    return;
  }
  StartRoutine(CloseCo(FadeTime));
}

void UGuiForm::PlayUISound(std::string_view soundName) {
  (void)Audio::SoundExtension::PlayUISound(GameEntry::Sound(), soundName);
}

carvex::Routine UGuiForm::CloseCo(float duration) {
  // A form without a canvas group has nothing to fade and goes straight to the close below.
  if (carvex::CanvasGroup* group = m_CanvasGroup.Get()) co_await UIExtension::FadeToAlpha(*group, 0.0f, duration);
  UIExtension::CloseUIForm(UIManagerFor(*this), this);
}

void UGuiForm::OnInit(const std::any& userData) {
  FormLogic::OnInit(userData);
  carvex::SceneObject& root = GetObject();

  carvex::Canvas* canvas = root.GetComponent<carvex::Canvas>();
  if (!canvas) canvas = &root.AddComponent<carvex::Canvas>();
  m_CachedCanvas = canvas;
  canvas->overrideSorting = true;
  // Read before any OnDepthChanged has added to the order; read later, it would already hold the
  // group and form offsets, and they would be counted twice.
  m_OriginalDepth = canvas->sortingOrder;

  carvex::CanvasGroup* group = root.GetComponent<carvex::CanvasGroup>();
  if (!group) group = &root.AddComponent<carvex::CanvasGroup>();
  m_CanvasGroup = group;

  carvex::UIRect& rect = carvex::UIRect::Ensure(root);
  rect.StretchToParent();
  GetTransform().SetLocalPosition(carvex::Vec3(0.0f));
  // No pointer-hit tester to add: the UI system hit-tests the graphics of every active canvas.
}

void UGuiForm::OnOpen(const std::any& userData) {
  FormLogic::OnOpen(userData);
  TraceForm("open");
  FadeIn();
  // The deadline is set anew at each opening of a guarded form. OnResume fades in again but starts
  // no guard.
  if (m_GuardEarlyPresses) StartPressGuard();
}

void UGuiForm::OnClose(bool isShutdown, const std::any& userData) {
  FormLogic::OnClose(isShutdown, userData);
  // A form closed while still guarded gets its group back to interactable and its deadline
  // cleared, so neither is carried into a later opening.
  if (IgnoringPresses()) EndPressGuard();
  TraceForm("close");
}

void UGuiForm::OnUpdate(float elapseSeconds, float realElapseSeconds) {
  FormLogic::OnUpdate(elapseSeconds, realElapseSeconds);
  // Game time, as the fade-in counts it; the tolerance covers summed frame deltas.
  if (IgnoringPresses() && GetWorld().GetTime().Now() >= m_PressGuardUntil - 1e-6) EndPressGuard();
}

void UGuiForm::StartPressGuard() {
  carvex::CanvasGroup* group = m_CanvasGroup.Get();
  if (!group) return;  // not initialised by the form manager
  group->interactable = false;
  // The longer of the two times wins; both are 0.3 s now, so a form opened at game time 12.0 takes
  // presses from 12.3.
  m_PressGuardUntil = GetWorld().GetTime().Now() + std::max(FadeTime, PressGuardTime);
}

void UGuiForm::EndPressGuard() {
  // The negative value makes IgnoringPresses false, so OnUpdate doesn't end the same guard again
  // on the next frame.
  m_PressGuardUntil = -1.0;
  if (carvex::CanvasGroup* group = m_CanvasGroup.Get()) group->interactable = true;
  // A finger that went down while the form was opening is still not a press of its buttons.
  if (carvex::UISystem* ui = carvex::UISystem::Of(GetWorld())) ui->ForgetPressesUnder(GetObject());
  if (carvex::Trace::Enabled()) {
    const carvex::Form* form = GetForm();
    carvex::Trace::Emit("form_ready", {{"form", form ? form->AssetName() : Name()}});
  }
}

void UGuiForm::TraceForm(const char* what) const {
  if (!carvex::Trace::Enabled()) return;
  const carvex::Form* form = GetForm();
  carvex::Trace::Emit("form", {{"event", what},
                               {"form", form ? form->AssetName() : Name()},
                               {"group", form && form->Group() ? form->Group()->Name() : std::string()}});
}

void UGuiForm::OnResume() {
  FormLogic::OnResume();
  FadeIn();
}

void UGuiForm::FadeIn() {
  carvex::CanvasGroup* group = m_CanvasGroup.Get();
  if (!group) return;  // not initialised by the form manager
  // The alpha drops to 0 before the routine starts, so the form isn't drawn opaque first. Stopping
  // the routines also drops a fade-out still under way, and with it the close that would have
  // followed.
  group->alpha = 0.0f;
  StopAllRoutines();
  StartRoutine(UIExtension::FadeToAlpha(*group, 1.0f, FadeTime));
}

void UGuiForm::OnDepthChanged(int uiGroupDepth, int depthInUIGroup) {
  // Read before the canvases move, because the shift is the target order minus this one.
  const int oldDepth = Depth();
  FormLogic::OnDepthChanged(uiGroupDepth, depthInUIGroup);
  // With group depth 2, form index 3 and an original order of 5, a canvas still at 5 moves by 2 +
  // 300 - 5 + 5 = 302 to 307. Moving to index 1 then gives 2 + 100 - 307 + 5 = -200, so 107. A
  // nested canvas at 8 gets the same shifts and stays 3 above.
  const int deltaDepth = UGuiGroupHelper::DepthFactor * uiGroupDepth + DepthFactor * depthInUIGroup - oldDepth +
                         OriginalDepth();
  GetObject().GetComponentsInChildren<carvex::Canvas>(m_CachedCanvasContainer, true);
  for (carvex::Canvas* canvas : m_CachedCanvasContainer) canvas->sortingOrder += deltaDepth;
  m_CachedCanvasContainer.clear();
}

}  // namespace Kestrel::UI
