/*
 * Keeps a value in [0, 1] and shows it by moving the anchors of the fill and the knob. Pointer
 * presses and drags go through SetFromPointer, which turns a screen position into a fraction and
 * passes it to SetValue. SetValue clamps, stores, moves the rects and then tells the handlers, so
 * they see the slider already updated.
 */
#include "engine/ui/slider.h"

#include <cmath>

#include "engine/scene/scene_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_rect.h"

namespace carvex {
namespace {

// Anchors of a rect covering [from, to] of the slider's axis.
void Span(UIRect& r, SliderDirection d, float from, float to) {
  // The reversed directions mirror the span: 0 to 0.3 from right to left becomes anchors 0.7 to 1.
  switch (d) {
    case SliderDirection::LeftToRight:
      r.SetAnchors({from, 0.0f}, {to, 1.0f});
      break;
    case SliderDirection::RightToLeft:
      r.SetAnchors({1.0f - to, 0.0f}, {1.0f - from, 1.0f});
      break;
    case SliderDirection::BottomToTop:
      r.SetAnchors({0.0f, from}, {1.0f, to});
      break;
    case SliderDirection::TopToBottom:
      r.SetAnchors({0.0f, 1.0f - to}, {1.0f, 1.0f - from});
      break;
  }
}

}  // namespace

void Slider::OnCreated() {
  UIRect::Ensure(GetObject());
  SetValue(value_);  // a template may hold any number
}

void Slider::SetValue(float value) {
  const float v = std::isnan(value) ? 0.0f : Clamp01(value);
  const bool changed = v != value_;
  value_ = v;
  // Runs even for an unchanged value, so a newly assigned rect or direction is brought into line.
  Apply();
  if (!changed) return;
  for (size_t i = 0; i < changed_.size(); ++i)
    if (changed_[i]) changed_[i](value_);
}

void Slider::AddValueChangedHandler(std::function<void(float)> handler) {
  changed_.push_back(std::move(handler));
}

void Slider::Apply() const {
  if (UIRect* fill = fillRect.Get()) Span(*fill, direction, 0.0f, value_);
  // Both ends are the same, so the anchors meet at the value and add no length along the axis.
  if (UIRect* knob = handleRect.Get()) Span(*knob, direction, value_, value_);
}

// Up and Click are not claimed, so an ancestor can still take them.
PointerEventMask Slider::HandledPointerEvents() const {
  // A display bar lets the pointer through to whatever handles it above.
  return interactable ? PointerEventMask(PointerBit(PointerEventType::Down) | kPointerDragEvents)
                      : PointerEventMask(0);
}

void Slider::OnPointerDown(const PointerEvent& e) {
  SetFromPointer(e.position);
}
void Slider::OnDrag(const PointerEvent& e) {
  SetFromPointer(e.position);
}

void Slider::SetFromPointer(Vec2 screen) {
  // Checked for every event, so a drag stops changing the value once the slider is disabled.
  if (!interactable || !CanvasGroup::InteractableAt(GetObject())) return;
  // The area the fill moves in: the fill's parent rect, else the slider's own.
  const UIRect* area = UIRect::Find(GetObject());
  if (const UIRect* fill = fillRect.Get())
    if (const UIRect* p = fill->ParentRect()) area = p;
  Vec2 local;
  if (!area || !area->ScreenToLocalPoint(screen, local)) return;
  const Rect2 r = area->LocalRect();
  const bool horizontal =
      direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
  const float extent = horizontal ? r.size.x : r.size.y;
  if (extent <= 0.0f) return;
  // With r.min.x = -100 and a width of 200, local.x = -50 gives 0.25, or 0.75 from right to left.
  // Positions beyond the area are clamped by SetValue.
  float t = horizontal ? (local.x - r.min.x) / extent : (local.y - r.min.y) / extent;
  if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom)
    t = 1.0f - t;
  SetValue(t);
}

}  // namespace carvex
