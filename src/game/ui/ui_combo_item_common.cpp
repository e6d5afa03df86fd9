/*
 * Finds the scene camera and turns a world point into an anchored position in three steps: world
 * to screen, screen to the parent's local space, then local to an offset from the rect's anchors.
 */
#include "game/ui/ui_combo_item_common.h"

#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/ui_rect.h"
#include "game/gameplay/camera_follower.h"
#include "game/gameplay/game_mgr.h"

namespace Kestrel::UI {

carvex::Camera* SceneCameraForHud() {
  GameMgr* mgr = GameMgr::Instance();
  CameraFollower* rig = mgr ? mgr->_CameraFollower.Get() : nullptr;
  if (!rig) return nullptr;
  // A camera on the rig object itself wins over one on its children.
  if (auto* camera = rig->GetObject().GetComponent<carvex::Camera>()) return camera;
  return rig->GetObject().GetComponentInChildren<carvex::Camera>();
}

bool AnchoredPositionOver(const carvex::Camera& camera, const carvex::Vec3& world, carvex::UIRect& rect,
                          carvex::Vec2& anchored) {
  const carvex::Vec3 screen = camera.WorldToScreenPoint(world);
  if (screen.z <= 0.0f) return false;
  const carvex::UIRect* parent = rect.ParentRect();
  if (!parent) return false;
  carvex::Vec2 local;
  if (!parent->ScreenToLocalPoint(carvex::Vec2(screen.x, screen.y), local)) return false;
  // The anchored position counts from the anchor reference point: the anchors' point inside
  // the parent (their centre for stretched anchors, weighted by the rect's pivot).
  const carvex::Rect2 area = parent->LocalRect();
  const carvex::Vec2 anchorMin = area.min + rect.anchorMin * area.size;
  const carvex::Vec2 anchorMax = area.min + rect.anchorMax * area.size;
  // For a parent area from (-960, -540) sized 1920 × 1080, anchors at 0.5 give reference (0, 0),
  // so local (100, 50) stays (100, 50); anchors at 0 give (-960, -540) and a result of (1060,
  // 590).
  const carvex::Vec2 reference = anchorMin + (anchorMax - anchorMin) * rect.pivot;
  anchored = local - reference;
  return true;
}

}  // namespace Kestrel::UI
