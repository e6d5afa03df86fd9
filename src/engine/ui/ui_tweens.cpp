/*
 * Builds tweens for UI values by handing the world's TweenSystem a target, a getter and a setter.
 * The lambdas capture a pointer to the component, not its value, so they read and write the live
 * object whenever the tween system calls them.
 */
#include "engine/ui/ui_tweens.h"

#include "engine/tween/tween_system.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_rect.h"

namespace carvex {

Tween TweenAlpha(CanvasGroup& group, float to, float duration, Ease ease) {
  CanvasGroup* g = &group;
  return TweenSystem::Of(group.GetWorld())
      .To<float>(
          g, [g] { return g->alpha; }, [g](const float& a) { g->alpha = a; }, to, duration, ease);
}

// Touches only this graphic's colour, while the group version scales what UITree lists below the
// group; the two multiply rather than overwrite each other.
Tween TweenAlpha(Graphic& graphic, float to, float duration, Ease ease) {
  Graphic* g = &graphic;
  return TweenSystem::Of(graphic.GetWorld())
      .To<float>(
          g, [g] { return g->color.a; }, [g](const float& a) { g->color.a = a; }, to, duration,
          ease);
}

// Writes x alone, so it can run beside TweenAnchorPosY on the same rect without either undoing the
// other.
Tween TweenAnchorPosX(UIRect& rect, float to, float duration, Ease ease) {
  UIRect* r = &rect;
  return TweenSystem::Of(rect.GetWorld())
      .To<float>(
          r, [r] { return r->anchoredPosition.x; },
          [r](const float& x) { r->anchoredPosition.x = x; }, to, duration, ease);
}

Tween TweenAnchorPosY(UIRect& rect, float to, float duration, Ease ease) {
  UIRect* r = &rect;
  return TweenSystem::Of(rect.GetWorld())
      .To<float>(
          r, [r] { return r->anchoredPosition.y; },
          [r](const float& y) { r->anchoredPosition.y = y; }, to, duration, ease);
}

Tween TweenAnchorPos(UIRect& rect, Vec2 to, float duration, Ease ease) {
  UIRect* r = &rect;
  return TweenSystem::Of(rect.GetWorld())
      .To<Vec2>(
          r, [r] { return r->AnchoredPosition2(); },
          [r](const Vec2& p) { r->SetAnchoredPosition(p); }, to, duration, ease);
}

}  // namespace carvex
