/*
 * Pairs a weak reference to the owner with one to its scene object, so the destroying flag ends
 * the watch before the owner is removed.
 */
#include "engine/scene/owner_watch.h"

#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"

namespace carvex {

OwnerWatch::OwnerWatch(Object* owner) {
  if (!owner) return;
  bound_ = true;
  target_.Reset(owner);
  SceneObject* object = dynamic_cast<SceneObject*>(owner);
  if (!object)
    if (auto* component = dynamic_cast<Component*>(owner)) object = &component->GetObject();
  if (object) {
    object_.Reset(object);
    watchesObject_ = true;
  }
}

bool OwnerWatch::Alive() const {
  if (!bound_) return true;
  // Not the same as unbound: an owner was given and is gone.
  if (!target_) return false;
  if (!watchesObject_) return true;
  const SceneObject* object = object_.Get();
  return object && !object->IsDestroying();
}

}  // namespace carvex
