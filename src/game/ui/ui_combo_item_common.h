#pragma once
// What the HUD's flying texts and coins share: the scene camera they project through, the
// mapping of a world position onto the anchored position of a rect that stays over it, and the
// rules that keep them readable: items that start close together in time stand one above the
// other (a double cut's two "+1"s would otherwise cover each other), and none goes down into
// the bottom tenth of the screen, where the buttons and the bottom band are.

#include "engine/math/math.h"

namespace carvex {
class Camera;
class Component;
class SceneObject;
class UIRect;
}  // namespace carvex

namespace Kestrel::UI {

/// The camera of the camera rig held by GameMgr, or nullptr when the scene has none.
carvex::Camera* SceneCameraForHud();

/// The anchored position that puts `rect`'s pivot on the screen point of `world` as `camera`
/// projects it. It goes through the parent rect's own screen mapping, so it holds for any window
/// size, canvas scale or parent placement. False (and nothing changes) when the point is behind
/// the camera or the rect has no parent rect.
bool AnchoredPositionOver(const carvex::Camera& camera, const carvex::Vec3& world, carvex::UIRect& rect,
                          carvex::Vec2& anchored);

/// Items started less than this many seconds apart are stacked.
inline constexpr double kFlyStackWindow = 0.5;
/// Lift of each stack slot, canvas units of the items' parent (a full-size "+1" is shorter).
inline constexpr float kFlyStackStep = 150.0f;
/// Share of the parent's height at its bottom that no flying item's rect goes into.
inline constexpr float kFlyBottomClear = 0.1f;

/// The lowest stack slot (0, 1, 2, ...) that no other flying item under `parent` holds among
/// those started less than kFlyStackWindow before `now`. `self` is left out.
int FreeFlyStackSlot(const carvex::SceneObject& parent, const carvex::Component& self, double now);

/// `anchored` (from AnchoredPositionOver) moved so that `rect`, at full size, stays above the
/// bottom kFlyBottomClear of its parent, then lifted by `slot` stack steps.
carvex::Vec2 KeepFlyingItemReadable(const carvex::UIRect& rect, carvex::Vec2 anchored, int slot);

}  // namespace Kestrel::UI
