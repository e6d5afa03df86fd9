#pragma once
// Graphic: the base of everything the UI draws (images, texts). A graphic is also what the pointer
// hits: with raycastTarget set it catches taps over its rect, and so keeps them from whatever lies
// under it. A plain Graphic draws nothing: an invisible tap area.

#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/ui/draw_list.h"

namespace carvex {

class TextMeasurer;
class UIRect;

/// What a graphic needs to know to add its draw commands: its layout as the frame's walk found
/// it (so drawing never re-checks the layout) and where it draws.
struct DrawContext {
  Rect2 rect;            ///< the graphic's rect in its local units
  Affine2 toScreen;      ///< local units to screen pixels
  float alpha = 1.0f;    ///< product of the canvas group alphas above
  int sortingOrder = 0;  ///< of the canvas the graphic draws in
  const TextMeasurer* measurer = nullptr;
};

class Graphic : public Component {
 public:
  /// Colour (and alpha) of the graphic; multiplies a sprite's texels.
  Color color = Color::White();
  /// Catches the pointer over its rect. An invisible (alpha 0) graphic still does: that is how
  /// a tap area is made.
  bool raycastTarget = true;

  /// The rect of the graphic's object.
  UIRect& Rect() const;
  /// True when a point in local units hits this graphic; the base takes its whole rect.
  virtual bool RaycastLocal(Vec2 local, const Rect2& rect) const { return rect.Contains(local); }
  /// True when a screen point hits this graphic (checks the layout first).
  bool Raycast(Vec2 screen) const;
  /// Adds this frame's commands for the graphic. The base adds nothing.
  virtual void AppendDraw(DrawList& out, const DrawContext& ctx) const;

  /// Colour multiplier set by a button while pressed; white when not tinted.
  const Color& Tint() const { return tint_; }
  void SetTint(const Color& tint) { tint_ = tint; }

 protected:
  void OnCreated() override;
  /// color times the tint.
  Color TintedColor() const;
  /// Starts a command with the shared fields filled in.
  DrawCommand& BeginCommand(DrawList& out, const DrawContext& ctx, DrawKind kind) const;

 private:
  mutable Ref<UIRect> rect_;
  Color tint_ = Color::White();
};

}  // namespace carvex
