#pragma once
// Pointer events of the UI and the interface of components that receive them. UISystem sends
// each event to the top-most graphic under the pointer; the receiver is the nearest handler on
// that graphic's object or an ancestor that takes the event's kind.

#include <cstdint>

#include "engine/math/math.h"

namespace carvex {

class Graphic;

enum class PointerEventType : uint8_t { Down, Up, Click, BeginDrag, Drag, EndDrag };

/// Bit set of PointerEventType values (bit n is type n).
using PointerEventMask = uint8_t;
constexpr PointerEventMask PointerBit(PointerEventType t) {
  return static_cast<PointerEventMask>(1u << static_cast<unsigned>(t));
}
inline constexpr PointerEventMask kPointerTapEvents = PointerBit(PointerEventType::Down) |
                                                      PointerBit(PointerEventType::Up) |
                                                      PointerBit(PointerEventType::Click);
inline constexpr PointerEventMask kPointerDragEvents = PointerBit(PointerEventType::BeginDrag) |
                                                       PointerBit(PointerEventType::Drag) |
                                                       PointerBit(PointerEventType::EndDrag);
inline constexpr PointerEventMask kAllPointerEvents = kPointerTapEvents | kPointerDragEvents;

/// One pointer event. Positions are screen pixels, (0, 0) at the bottom-left of the window.
struct PointerEvent {
  PointerEventType type = PointerEventType::Down;
  int pointerId = 0;
  Vec2 position{0.0f, 0.0f};       ///< where the pointer is now
  Vec2 delta{0.0f, 0.0f};          ///< movement since the previous event of this pointer
  Vec2 pressPosition{0.0f, 0.0f};  ///< where the pointer went down
  /// Graphic under the pointer (down, up, click), or the one pressed (drags). Valid during the
  /// call only; may be null.
  const Graphic* hit = nullptr;
};

/// Mixed into a Component to receive pointer events. Every call happens during frame phase 3
/// (World::Step's input dispatch), on the main thread, while the component is active and enabled.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;

  /// The kinds this handler takes; the others go on to the nearest ancestor that takes them
  /// (a button inside a draggable panel lets the panel have the drags).
  virtual PointerEventMask HandledPointerEvents() const { return kAllPointerEvents; }

  /// The pointer went down over this handler's graphics.
  virtual void OnPointerDown(const PointerEvent& e) { (void)e; }
  /// The pointer that went down here went up (wherever it is now).
  virtual void OnPointerUp(const PointerEvent& e) { (void)e; }
  /// Down and up both over this handler.
  virtual void OnPointerClick(const PointerEvent& e) { (void)e; }
  /// The pointer that went down here moved past the drag threshold.
  virtual void OnBeginDrag(const PointerEvent& e) { (void)e; }
  /// Each move of a pointer that is dragging this handler.
  virtual void OnDrag(const PointerEvent& e) { (void)e; }
  /// The dragging pointer went up.
  virtual void OnEndDrag(const PointerEvent& e) { (void)e; }
};

}  // namespace carvex
