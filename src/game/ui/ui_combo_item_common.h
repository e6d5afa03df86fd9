#pragma once
// What the HUD's flying texts and coins share: the scene camera they project through and the
// mapping of a world position onto the anchored position of a rect that stays over it.

#include "engine/math/math.h"

namespace carvex {
class Camera;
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

}  // namespace Kestrel::UI
