#pragma once
// EvaluateForm: the short praise popup of a perfect combo. 0.05 s after it opens it picks one of
// its praises at random, grows it from 0.2 to full size over 1 s and fades out; every perfect
// combo opens one more instance, each living on its own.

#include <any>
#include <cstdint>
#include <vector>

#include "engine/scene/ref.h"
#include "engine/scene/routine.h"
#include "game/ui/ugui_form.h"

namespace carvex {
class SceneObject;
template <typename C>
class Fields;
}  // namespace carvex

class EvaluateForm : public Kestrel::UI::UGuiForm {
 public:
  /// Seconds from opening to the pick of a praise (game time).
  static constexpr float kPickDelay = 0.05f;
  /// Scale a praise grows from, and the seconds it grows.
  static constexpr float kStartScale = 0.2f;
  static constexpr float kGrowSeconds = 1.0f;

  /// The container that grows while a praise plays.
  carvex::Ref<carvex::SceneObject> TransformEvaluate;
  /// The praise pictures; one is shown per opening.
  std::vector<carvex::Ref<carvex::SceneObject>> ObjEvaluates;

  /// Plays praise `index` now.
  void PlayEvaluation(int32_t index);
  /// Shows praise `index`, grows the container from 0.2 to 1 over 1 s, then fades the form out.
  carvex::Routine IEPLayEvaluation(int32_t index);
  /// Goes on to the next level and closes at once.
  void ClickReStart();
  /// Closes the form at once.
  void ClickClose();

  /// The praise picked by the last opening; -1 before the pick.
  int32_t LastIndex() const { return lastIndex_; }

  static void DescribeFields(carvex::Fields<EvaluateForm>& f);
  static void RegisterActions();

 protected:
  void OnOpen(const std::any& userData) override;

 private:
  int32_t lastIndex_ = -1;
};
