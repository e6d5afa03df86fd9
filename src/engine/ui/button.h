#pragma once
// Button: runs its click handlers when tapped (pointer down and up over it). Handlers are bound
// by code (AddClickHandler) or named in the template ("onClick": "WinForm.ClickAddCoin", resolved
// through UIActions on the button's object and its ancestors). Named handlers run first.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/ui/pointer_handler.h"

namespace carvex {

class Graphic;

class Button : public Component, public PointerHandler {
 public:
  /// A click does nothing while false (or while a canvas group above is not interactable);
  /// the button still catches taps over it.
  bool interactable = true;
  /// Name of a UIActions handler to run on click; empty for none.
  std::string onClick;
  /// Tint the target graphic while pressed.
  bool tintOnPress = false;
  Color pressedColor = Color(0.78f, 0.78f, 0.78f, 1.0f);
  /// The graphic tinted while pressed; the graphic on the button's object when unset.
  Ref<Graphic> targetGraphic;

  using HandlerId = uint32_t;
  /// Adds a click handler; returns an id for RemoveClickHandler. Handlers added during a click
  /// run from the next click on.
  HandlerId AddClickHandler(std::function<void()> handler);
  void RemoveClickHandler(HandlerId id);
  void RemoveAllClickHandlers();
  /// Drops the code handlers and binds only `handler` (rebinding each time a form opens).
  HandlerId SetClickHandler(std::function<void()> handler);

  /// interactable and every canvas group above interactable.
  bool IsInteractable() const;
  /// Runs the click as a tap would (if interactable).
  void Click();

  PointerEventMask HandledPointerEvents() const override { return kPointerTapEvents; }
  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  void OnPointerClick(const PointerEvent& e) override;

 protected:
  void OnCreated() override;
  void OnDisabled() override;

 private:
  struct Entry {
    HandlerId id;
    std::function<void()> fn;
  };
  Graphic* Target() const;
  void RunClick(const PointerEvent& e);

  std::vector<Entry> handlers_;
  HandlerId nextId_ = 1;
  int running_ = 0;
  bool pressedTinted_ = false;
};

}  // namespace carvex
