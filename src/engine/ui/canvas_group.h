#pragma once
// CanvasGroup: settings shared by a UI object and everything under it. Alphas multiply down the
// tree (a form's group fades the whole form); either flag switched off anywhere above switches it
// off below.

#include "engine/scene/component.h"

namespace carvex {

class CanvasGroup : public Component {
 public:
  /// Opacity of the object and its children, 0..1 (values outside are clamped when used).
  float alpha = 1.0f;
  /// Buttons and sliders below react to the pointer.
  bool interactable = true;
  /// Graphics below can be hit by the pointer; when false, taps pass through to what is under.
  bool blocksRaycasts = true;

  /// `alpha` clamped to 0..1 (a NaN counts as 1, so a bad value never hides a form).
  float ClampedAlpha() const;
  /// This group's alpha times every enabled group's alpha above it, clamped to 0..1.
  float EffectiveAlpha() const;

  /// Product of the enabled groups' alphas on `object` and its ancestors (1 without groups).
  static float AlphaAt(const SceneObject& object);
  /// False when an enabled group on `object` or an ancestor is not interactable.
  static bool InteractableAt(const SceneObject& object);

 protected:
  void OnCreated() override;
};

}  // namespace carvex
