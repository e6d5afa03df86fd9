/*
 * Routes each pointer event to a named action, a bound function or both. The On... overrides pass
 * their name to Fire, while HandledPointerEvents reports the kinds that have either one. The mask
 * is worked out at each call, so a Bind shows in the next query.
 */
#include "engine/ui/pointer_trigger.h"

#include "engine/ui/ui_actions.h"
#include "engine/ui/ui_rect.h"

namespace carvex {

void PointerTrigger::OnCreated() {
  UIRect::Ensure(GetObject());
}

void PointerTrigger::Bind(PointerEventType type, std::function<void(const PointerEvent&)> handler) {
  // The enum value is the slot index, so bound_ needs one slot per event kind. A second Bind
  // replaces the first.
  bound_[static_cast<size_t>(type)] = std::move(handler);
}

const std::string& PointerTrigger::NameFor(PointerEventType type) const {
  switch (type) {
    case PointerEventType::Down:
      return onPointerDown;
    case PointerEventType::Up:
      return onPointerUp;
    case PointerEventType::Click:
      return onClick;
    case PointerEventType::BeginDrag:
      return onBeginDrag;
    case PointerEventType::Drag:
      return onDrag;
    case PointerEventType::EndDrag:
      return onEndDrag;
  }
  return onClick;
}

PointerEventMask PointerTrigger::HandledPointerEvents() const {
  PointerEventMask mask = 0;
  for (size_t i = 0; i < bound_.size(); ++i) {
    const auto type = static_cast<PointerEventType>(i);
    if (bound_[i] || !NameFor(type).empty()) mask |= PointerBit(type);
  }
  return mask;
}

void PointerTrigger::Fire(const PointerEvent& e, const std::string& name) {
  if (!name.empty()) UIActions::Invoke(name, GetObject(), e);
  if (auto& fn = bound_[static_cast<size_t>(e.type)]) {
    // Without the copy, a rebind would destroy the function while it runs.
    auto copy = fn;  // the handler may rebind itself
    copy(e);
  }
}

}  // namespace carvex
