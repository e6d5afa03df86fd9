#pragma once
// Slider: a value in [0, 1] shown by stretching a fill rect (a progress bar). It is a display by
// default; with `interactable` set, pressing and dragging over it sets the value.

#include <functional>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/ui/pointer_handler.h"

namespace carvex {

class ComponentTypes;
class UIRect;

enum class SliderDirection : uint8_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Component, public PointerHandler {
 public:
  /// The rect stretched from the start edge to the value (its anchors are driven; keep its
  /// anchored position and size delta at zero to fill the area exactly).
  Ref<UIRect> fillRect;
  /// Optional knob placed at the value (its anchors are driven).
  Ref<UIRect> handleRect;
  SliderDirection direction = SliderDirection::LeftToRight;
  /// When true the pointer sets the value (press or drag over the fill's parent rect).
  bool interactable = false;

  float Value() const { return value_; }
  /// Sets the value clamped to [0, 1] (NaN reads as 0) and moves the fill and the knob.
  void SetValue(float value);
  /// Called with the new value whenever SetValue changes it.
  void AddValueChangedHandler(std::function<void(float)> handler);

  PointerEventMask HandledPointerEvents() const override;
  void OnPointerDown(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;

 protected:
  void OnCreated() override;

 private:
  friend void RegisterUITypes(ComponentTypes& types);  // describes value_ as "value"
  void Apply() const;
  void SetFromPointer(Vec2 screen);

  float value_ = 0.0f;
  std::vector<std::function<void(float)>> changed_;
};

}  // namespace carvex
