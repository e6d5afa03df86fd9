/*
 * Places the HUD's flying items. An item takes a slot from FreeFlyStackSlot once, when it starts.
 * On each placement it gets its camera-projected position from AnchoredPositionOver and passes it
 * with that slot through KeepFlyingItemReadable. Nothing is stored here: the slots and start times
 * live in the items, which are read as children of one parent.
 */
#include "game/ui/ui_combo_item_common.h"

#include <algorithm>
#include <cstdint>

#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/ui_rect.h"
#include "game/gameplay/camera_follower.h"
#include "game/gameplay/game_mgr.h"
#include "game/ui/ui_combo_coin_item.h"
#include "game/ui/ui_combo_txt_item.h"

namespace Kestrel::UI {

carvex::Camera* SceneCameraForHud() {
  GameMgr* mgr = GameMgr::Instance();
  CameraFollower* rig = mgr ? mgr->_CameraFollower.Get() : nullptr;
  if (!rig) return nullptr;
  // A camera on the rig's own object wins over one further down its hierarchy.
  if (auto* camera = rig->GetObject().GetComponent<carvex::Camera>()) return camera;
  return rig->GetObject().GetComponentInChildren<carvex::Camera>();
}

bool AnchoredPositionOver(const carvex::Camera& camera, const carvex::Vec3& world, carvex::UIRect& rect,
                          carvex::Vec2& anchored) {
  const carvex::Vec3 screen = camera.WorldToScreenPoint(world);
  // A point behind the camera would still project to a screen position, but a false one, so it is
  // refused.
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
  // For a parent of 1000 x 2000 with its origin in the middle, anchors at the bottom left give the
  // reference (-500, -1000); the local point (100, 200) then becomes the anchored position (600,
  // 1200).
  const carvex::Vec2 reference = anchorMin + (anchorMax - anchorMin) * rect.pivot;
  anchored = local - reference;
  return true;
}

int FreeFlyStackSlot(const carvex::SceneObject& parent, const carvex::Component& self, double now) {
  // A handful of items at most live at once; a fixed mask keeps this free of allocations.
  uint64_t taken = 0;
  for (size_t i = 0; i < parent.ChildCount(); ++i) {
    const carvex::SceneObject* child = parent.Child(i);
    // A hidden or dying item frees its slot at once, even inside the time window.
    if (!child->ActiveSelf() || child->IsDestroying()) continue;
    double startedAt = 0.0;
    int slot = -1;
    if (const auto* text = child->GetComponent<UIComboTxtItem>(); text && text != &self) {
      startedAt = text->StartedAt;
      slot = text->StackSlot;
    } else if (const auto* coin = child->GetComponent<UIComboCoinItem>(); coin && coin != &self) {
      startedAt = coin->StartedAt;
      slot = coin->StackSlot;
    }
    // The range check leaves out items still at -1 and keeps the shift inside the 64 bits. An item
    // started exactly 0.5 s ago no longer counts.
    if (slot >= 0 && slot < 64 && now - startedAt < kFlyStackWindow) taken |= uint64_t{1} << slot;
  }
  // Takes the lowest clear bit: with slots 0 and 2 held the result is 1. The search ends at 63,
  // which is shared if all are taken.
  int slot = 0;
  while (slot < 63 && (taken >> slot & 1u)) ++slot;
  return slot;
}

carvex::Vec2 KeepFlyingItemReadable(const carvex::UIRect& rect, carvex::Vec2 anchored, int slot) {
  const carvex::UIRect* parent = rect.ParentRect();
  if (!parent) return anchored;
  const carvex::Rect2 area = parent->LocalRect();
  const carvex::Vec2 anchorMin = area.min + rect.anchorMin * area.size;
  const carvex::Vec2 anchorMax = area.min + rect.anchorMax * area.size;
  const carvex::Vec2 reference = anchorMin + (anchorMax - anchorMin) * rect.pivot;
  // The rect's bottom edge at full size, in the parent's space.
  const float height = rect.LocalRect().size.y;
  // The lowest height the pivot may have. A parent from -1000 with height 2000 and a rect 100 high
  // with its pivot in the middle give -1000 + 200 + 50 = -750.
  const float lowest = area.min.y + kFlyBottomClear * area.size.y + rect.pivot.y * height;
  float y = reference.y + anchored.y;
  // The floor is applied before the lift, so two items below it still stand apart: at -900, slot 0
  // ends at -750 and slot 1 at -600. A slot of -1 counts as 0.
  y = std::max(y, lowest) + static_cast<float>(std::max(slot, 0)) * kFlyStackStep;
  return carvex::Vec2(anchored.x, y - reference.y);
}

}  // namespace Kestrel::UI
