#pragma once
// Canvas: the root of a tree of UI objects that draws as one layer. A root canvas (no canvas
// above it) covers the window and draws by its sorting order; a nested canvas draws with its
// parent unless it overrides sorting, in which case it draws by its own order, in between other
// canvases of the frame. Higher orders draw later (on top) and get taps first.

#include "engine/math/math.h"
#include "engine/scene/component.h"

namespace carvex {

class CanvasScaler;

class Canvas : public Component {
 public:
  /// Draw order among canvases; higher is on top. Applies to root canvases and to nested ones
  /// with overrideSorting.
  int sortingOrder = 0;
  /// A nested canvas draws by its own sortingOrder instead of inside its parent canvas.
  bool overrideSorting = false;

  /// True when no ancestor carries a canvas.
  bool IsRoot() const;
  /// The root canvas of this canvas's tree (itself for a root).
  const Canvas& RootCanvas() const;
  /// The order it draws by: its own for a root or an overriding canvas, else its parent's.
  int EffectiveSortingOrder() const;
  /// Screen pixels per canvas unit (the root canvas's scaler; 1 without one).
  float ScaleFactor() const;
  /// Screen pixels (bottom-left origin) to root canvas units (bottom-left origin) and back.
  Vec2 ScreenToCanvas(Vec2 screen) const { return screen / ScaleFactor(); }
  Vec2 CanvasToScreen(Vec2 units) const { return units * ScaleFactor(); }
  /// The window size in canvas units.
  Vec2 CanvasSize() const;

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  /// The canvas of the nearest ancestor that has one, or nullptr.
  const Canvas* ParentCanvas() const;
};

}  // namespace carvex
