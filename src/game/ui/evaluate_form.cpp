/*
 * Plays one praise picture and then closes itself. OnOpen hides the pictures and sets a timer; the
 * timer picks an index and starts the IEPLayEvaluation routine, which grows the container, waits
 * and closes the form. PlayEvaluation enters the same routine with an index from its caller. The
 * two buttons cut this short with Close(true), ClickReStart after asking MapMgr for the next
 * level.
 */
#include "game/ui/evaluate_form.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/scene/scene_object.h"
#include "engine/serial/fields.h"
#include "engine/timer/timer_system.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/ui_actions.h"
#include "game/gameplay/game_mgr.h"
#include "game/gameplay/map_mgr.h"

void EvaluateForm::DescribeFields(carvex::Fields<EvaluateForm>& f) {
  f.Field("TransformEvaluate", &EvaluateForm::TransformEvaluate);
  f.Field("ObjEvaluates", &EvaluateForm::ObjEvaluates);
}

void EvaluateForm::RegisterActions() {
  carvex::UIActions::Register<EvaluateForm>("EvaluateForm", "ClickReStart", &EvaluateForm::ClickReStart);
  carvex::UIActions::Register<EvaluateForm>("EvaluateForm", "ClickClose", &EvaluateForm::ClickClose);
}

void EvaluateForm::OnOpen(const std::any& userData) {
  UGuiForm::OnOpen(userData);
  lastIndex_ = -1;
  for (const auto& praise : ObjEvaluates)
    if (carvex::SceneObject* o = praise.Get()) o->SetActive(false);
  // The form may be gone or closed when the timer fires, so the callback holds a Ref and looks the
  // form up again instead of capturing this.
  carvex::Ref<EvaluateForm> self(this);
  carvex::TimerSystem::Of(GetWorld()).After(kPickDelay, [self] {
    EvaluateForm* form = self.Get();
    if (!form || !form->Available()) return;
    if (form->ObjEvaluates.empty()) {
      carvex::Log::Warning("EvaluateForm: the template has no praise to show; closing");
      form->Close(true);
      return;
    }
    const int index = carvex::Random::Global().Range(0, static_cast<int>(form->ObjEvaluates.size()));
    form->StartRoutine(form->IEPLayEvaluation(index));
  });
}

void EvaluateForm::PlayEvaluation(int32_t index) { StartRoutine(IEPLayEvaluation(index)); }

carvex::Routine EvaluateForm::IEPLayEvaluation(int32_t index) {
  lastIndex_ = index;
  carvex::SceneObject* container = TransformEvaluate.Get();
  // Shrunk before the picture is switched on, so it does not show at the size an earlier run left.
  if (container) container->GetTransform().SetLocalScale(carvex::Vec3(kStartScale));
  // With three praises, 0 to 2 pass; 3 logs a warning, yet the container still grows and the form
  // still closes.
  if (index >= 0 && static_cast<size_t>(index) < ObjEvaluates.size()) {
    if (carvex::SceneObject* praise = ObjEvaluates[static_cast<size_t>(index)].Get()) praise->SetActive(true);
  } else {
    carvex::Log::Warning(carvex::Str("EvaluateForm: there is no praise ", index, "; nothing shown"));
  }
  if (container)
    carvex::TweenSystem::Of(GetWorld()).ScaleTo(container->GetTransform(), carvex::Vec3(1.0f), kGrowSeconds);
  // Waits as long as the tween runs, so closing starts when the growth ends.
  co_await carvex::Wait(kGrowSeconds);
  Close();
}

void EvaluateForm::ClickReStart() {
  GameMgr* mgr = GameMgr::Instance();
  if (MapMgr* map = mgr ? mgr->_MapMgr.Get() : nullptr)
    map->StartNextLevel();
  else
    carvex::Log::Warning("EvaluateForm: there is no level builder; the next level is not laid out");
  Close(true);
}

void EvaluateForm::ClickClose() { Close(true); }
