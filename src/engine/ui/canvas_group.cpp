/*
 * Combines group settings by walking from an object through all its ancestors on each call, so
 * nothing has to be refreshed when a flag or alpha changes. Disabled groups are passed over as if
 * absent.
 */
#include "engine/ui/canvas_group.h"

#include <cmath>

#include "engine/scene/scene_object.h"
#include "engine/ui/ui_rect.h"

namespace carvex {
namespace {

const CanvasGroup* GroupOn(const SceneObject& o) {
  const UIRect* r = UIRect::Find(o);
  const CanvasGroup* g = r ? r->GetGroup() : o.GetComponent<CanvasGroup>();
  return g && g->Enabled() ? g : nullptr;
}

}  // namespace

float CanvasGroup::ClampedAlpha() const {
  // NaN fails both comparisons below and would otherwise come back unchanged, spoiling the whole
  // product.
  if (std::isnan(alpha)) return 1.0f;
  return alpha < 0.0f ? 0.0f : (alpha > 1.0f ? 1.0f : alpha);
}

void CanvasGroup::OnCreated() {
  UIRect::Ensure(GetObject());
}

float CanvasGroup::EffectiveAlpha() const {
  return AlphaAt(GetObject());
}

float CanvasGroup::AlphaAt(const SceneObject& object) {
  // Groups of 0.5 on two levels give 0.25.
  float a = 1.0f;
  for (const SceneObject* o = &object; o; o = o->Parent())
    if (const CanvasGroup* g = GroupOn(*o)) a *= g->ClampedAlpha();
  return a;
}

bool CanvasGroup::InteractableAt(const SceneObject& object) {
  for (const SceneObject* o = &object; o; o = o->Parent())
    if (const CanvasGroup* g = GroupOn(*o); g && !g->interactable) return false;
  return true;
}

}  // namespace carvex
