/*
 * Gives graphics their shared parts: access to the object's rect, hit testing and the common
 * fields of a draw command. A screen point that cannot be mapped to local units counts as a miss.
 */
#include "engine/ui/graphic.h"

#include "engine/scene/scene_object.h"
#include "engine/ui/ui_rect.h"

namespace carvex {

void Graphic::OnCreated() {
  rect_.Reset(&UIRect::Ensure(GetObject()));
}

UIRect& Graphic::Rect() const {
  // Found once and kept (OnCreated has not run yet on an object that was never active).
  if (!rect_) rect_.Reset(&UIRect::Ensure(GetObject()));
  return *rect_;
}

bool Graphic::Raycast(Vec2 screen) const {
  Vec2 local;
  return Rect().ScreenToLocalPoint(screen, local) && RaycastLocal(local, Rect().LocalRect());
}

void Graphic::AppendDraw(DrawList& out, const DrawContext& ctx) const {
  (void)out;
  (void)ctx;
}

Color Graphic::TintedColor() const {
  return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a};
}

// The returned reference points into the list's vector, so the caller must finish filling it
// before adding another command, which may move the storage.
DrawCommand& Graphic::BeginCommand(DrawList& out, const DrawContext& ctx, DrawKind kind) const {
  DrawCommand& c = out.Add();
  c.kind = kind;
  c.transform = ctx.toScreen;
  c.color = TintedColor();
  c.alpha = ctx.alpha;
  c.sortingOrder = ctx.sortingOrder;
  c.source = this;
  return c;
}

}  // namespace carvex
