#include "engine/ui/button.h"

#include "engine/core/trace.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_actions.h"
#include "engine/ui/ui_rect.h"

namespace carvex {

void Button::OnCreated() {
  UIRect::Ensure(GetObject());
}

Button::HandlerId Button::AddClickHandler(std::function<void()> handler) {
  if (!handler) return 0;
  const HandlerId id = nextId_++;
  handlers_.push_back({id, std::move(handler)});
  return id;
}

void Button::RemoveClickHandler(HandlerId id) {
  // Cleared, not erased: a handler may remove itself (or others) while the click runs.
  for (auto& e : handlers_)
    if (e.id == id) e.fn = nullptr;
}

void Button::RemoveAllClickHandlers() {
  for (auto& e : handlers_) e.fn = nullptr;
}

Button::HandlerId Button::SetClickHandler(std::function<void()> handler) {
  RemoveAllClickHandlers();
  return AddClickHandler(std::move(handler));
}

bool Button::IsInteractable() const {
  return interactable && IsActiveAndEnabled() && CanvasGroup::InteractableAt(GetObject());
}

Graphic* Button::Target() const {
  if (Graphic* g = targetGraphic.Get()) return g;
  const UIRect* r = UIRect::Find(GetObject());
  return r ? r->GetGraphic() : nullptr;
}

void Button::OnPointerDown(const PointerEvent& e) {
  (void)e;
  if (!tintOnPress || !IsInteractable()) return;
  if (Graphic* g = Target()) {
    g->SetTint(pressedColor);
    pressedTinted_ = true;
  }
}

void Button::OnPointerUp(const PointerEvent& e) {
  (void)e;
  if (!pressedTinted_) return;
  pressedTinted_ = false;
  if (Graphic* g = Target()) g->SetTint(Color::White());
}

void Button::OnDisabled() {
  if (pressedTinted_) OnPointerUp({});
}

void Button::OnPointerClick(const PointerEvent& e) {
  if (Trace::Enabled()) Trace::Emit("tap", {{"to", "button"}, {"button", Name()}});
  RunClick(e);
}

void Button::Click() {
  RunClick({});
}

void Button::RunClick(const PointerEvent& e) {
  if (!IsInteractable()) return;
  if (!onClick.empty()) UIActions::Invoke(onClick, GetObject(), e);
  // Handlers added while this runs wait for the next click; removed ones are skipped.
  ++running_;
  const size_t count = handlers_.size();
  for (size_t i = 0; i < count; ++i) {
    if (!handlers_[i].fn) continue;
    auto fn = handlers_[i].fn;  // the handler may clear its own slot while it runs
    fn();
  }
  // Compact only once no click is running (a handler may click another button, or this one).
  if (--running_ == 0) std::erase_if(handlers_, [](const Entry& h) { return !h.fn; });
}

}  // namespace carvex
