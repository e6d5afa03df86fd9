#pragma once
// PointerTrigger: turns pointer events on its object into calls, named in the template through
// UIActions ("onPointerDown": "GameForm.ClickDownJump") or bound by code. A tap area is an
// invisible Image with a PointerTrigger; a drag area (the skin preview) names onPointerDown and
// onDrag.

#include <array>
#include <functional>
#include <string>

#include "engine/scene/component.h"
#include "engine/ui/pointer_handler.h"

namespace carvex {

class PointerTrigger : public Component, public PointerHandler {
 public:
  /// UIActions names per event kind; empty ones are not taken (they go to a handler above).
  std::string onPointerDown, onPointerUp, onClick, onBeginDrag, onDrag, onEndDrag;

  /// Binds code to an event kind (in addition to the named action); null unbinds.
  void Bind(PointerEventType type, std::function<void(const PointerEvent&)> handler);

  PointerEventMask HandledPointerEvents() const override;
  void OnPointerDown(const PointerEvent& e) override { Fire(e, onPointerDown); }
  void OnPointerUp(const PointerEvent& e) override { Fire(e, onPointerUp); }
  void OnPointerClick(const PointerEvent& e) override { Fire(e, onClick); }
  void OnBeginDrag(const PointerEvent& e) override { Fire(e, onBeginDrag); }
  void OnDrag(const PointerEvent& e) override { Fire(e, onDrag); }
  void OnEndDrag(const PointerEvent& e) override { Fire(e, onEndDrag); }

 protected:
  void OnCreated() override;

 private:
  void Fire(const PointerEvent& e, const std::string& name);
  const std::string& NameFor(PointerEventType type) const;

  std::array<std::function<void(const PointerEvent&)>, 6> bound_;
};

}  // namespace carvex
