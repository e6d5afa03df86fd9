/*
 * Answers questions about a canvas's place in the tree by walking up the scene on each call,
 * keeping no parent or root of its own. Draw order comes from the nearest canvas that overrides
 * sorting, scale from the root's scaler. Enabling and disabling add the canvas to the world's UI
 * system and remove it again.
 */
#include "engine/ui/canvas.h"

#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

namespace carvex {

void Canvas::OnCreated() {
  UIRect::Ensure(GetObject());
}

void Canvas::OnEnabled() {
  if (UISystem* ui = UISystem::Of(GetWorld())) ui->AddCanvas(*this);
}

void Canvas::OnDisabled() {
  if (UISystem* ui = UISystem::Of(GetWorld())) ui->RemoveCanvas(*this);
}

const Canvas* Canvas::ParentCanvas() const {
  for (const SceneObject* o = GetObject().Parent(); o; o = o->Parent())
    if (const UIRect* r = UIRect::Find(*o))
      if (const Canvas* c = r->GetCanvas()) return c;
  return nullptr;
}

bool Canvas::IsRoot() const {
  return ParentCanvas() == nullptr;
}

const Canvas& Canvas::RootCanvas() const {
  const Canvas* c = this;
  while (const Canvas* p = c->ParentCanvas()) c = p;
  return *c;
}

int Canvas::EffectiveSortingOrder() const {
  const Canvas* c = this;
  // The walk also ends at a root whatever its flag, so a canvas of order 5 without the override,
  // under a root of order 2, draws at 2.
  while (!c->overrideSorting) {
    const Canvas* p = c->ParentCanvas();
    if (!p) break;
    c = p;
  }
  return c->sortingOrder;
}

float Canvas::ScaleFactor() const {
  const Canvas& root = RootCanvas();
  const UIRect* rect = UIRect::Find(root.GetObject());
  const CanvasScaler* scaler = rect ? rect->GetScaler() : root.GetComponent<CanvasScaler>();
  if (!scaler || !scaler->Enabled()) return 1.0f;
  return scaler->ScaleFactorFor(GetWorld().GetInput().ScreenSize());
}

Vec2 Canvas::CanvasSize() const {
  return ScreenToCanvas(GetWorld().GetInput().ScreenSize());
}

}  // namespace carvex
