#pragma once
// Tweens of UI values on top of the world's TweenSystem: canvas group and graphic alphas, and
// anchored positions. Each starts from the value it finds when it starts (after any delay), ends
// silently when the object is destroyed, and returns the handle to chain settings on
// (SetDelay, OnComplete, or Insert into a sequence).

#include "engine/math/math.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"

namespace carvex {

class CanvasGroup;
class Graphic;
class UIRect;

/// Fades a canvas group's alpha to `to` over `duration` seconds.
Tween TweenAlpha(CanvasGroup& group, float to, float duration, Ease ease = kDefaultEase);
/// Fades a graphic's own colour alpha to `to` over `duration` seconds.
Tween TweenAlpha(Graphic& graphic, float to, float duration, Ease ease = kDefaultEase);
/// Moves the anchored position's x (canvas units) to `to`; y and z stay.
Tween TweenAnchorPosX(UIRect& rect, float to, float duration, Ease ease = kDefaultEase);
/// Moves the anchored position's y (canvas units) to `to`; x and z stay.
Tween TweenAnchorPosY(UIRect& rect, float to, float duration, Ease ease = kDefaultEase);
/// Moves the anchored position's x and y (canvas units) to `to`; z stays.
Tween TweenAnchorPos(UIRect& rect, Vec2 to, float duration, Ease ease = kDefaultEase);

}  // namespace carvex
