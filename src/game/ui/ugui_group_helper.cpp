/*
 * Gives a UI group's canvas its own sorting order and fits the group to its parent. SetDepth and
 * OnFirstFrame write the same order from the group's depth, so the result holds whichever runs
 * first.
 */
#include "game/ui/ugui_group_helper.h"

#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"

namespace Kestrel::UI {

carvex::Canvas& UGuiGroupHelper::CachedCanvas() {
  // Looks the canvas up again if the cached reference is empty, so callers need no null check.
  if (carvex::Canvas* canvas = m_CachedCanvas.Get()) return *canvas;
  carvex::SceneObject& object = GetObject();
  carvex::Canvas* canvas = object.GetComponent<carvex::Canvas>();
  if (!canvas) canvas = &object.AddComponent<carvex::Canvas>();
  m_CachedCanvas = canvas;
  return *canvas;
}

void UGuiGroupHelper::OnCreated() {
  CachedCanvas();
  // No pointer-hit tester to add: the UI system hit-tests the graphics of every active canvas.
}

void UGuiGroupHelper::SetDepth(int depth) {
  FormGroupHelper::SetDepth(depth);
  m_Depth = depth;
  carvex::Canvas& canvas = CachedCanvas();
  canvas.overrideSorting = true;
  canvas.sortingOrder = DepthFactor * depth;
}

void UGuiGroupHelper::OnFirstFrame() {
  carvex::Canvas& canvas = CachedCanvas();
  canvas.overrideSorting = true;
  // A group whose depth was never set sorts at 0.
  canvas.sortingOrder = m_Depth * DepthFactor;
  carvex::UIRect::Ensure(GetObject()).StretchToParent();
  GetTransform().SetLocalPosition(carvex::Vec3(0.0f));
}

}  // namespace Kestrel::UI
