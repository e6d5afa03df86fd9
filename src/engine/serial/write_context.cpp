/*
 * Turns a referenced object or component into path text by climbing its parents and joining the
 * names from the top down.
 */
#include "engine/serial/write_context.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "engine/serial/component_types.h"

namespace carvex {

Json WriteContext::PathOf(const SceneObject* object) const {
  if (!object) return nullptr;
  std::vector<const SceneObject*> chain;
  const SceneObject* o = object;
  for (; o; o = o->Parent()) {
    chain.push_back(o);
    // The object is pushed before this test, so the root's own name opens the path: Blade under
    // root Knife gives "Knife/Blade".
    if (std::find(roots_.begin(), roots_.end(), o) != roots_.end()) break;
  }
  // A null `o` means the climb passed the topmost parent without meeting a root, which is the
  // normal end when there are no roots.
  if (!roots_.empty() && !o) {
    Log::Warning(Str("reference to '", object->Name(),
                     "' lies outside the objects being written; written as empty"));
    return nullptr;
  }
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!path.empty()) path += '/';
    path += (*it)->Name();
  }
  return path;
}

Json WriteContext::PathOf(const Component* component) const {
  if (!component) return nullptr;
  Json path = PathOf(&component->GetObject());
  // Null must return here, since get<std::string>() below throws on it.
  if (path.is_null()) return path;
  if (const ComponentType* type = types_->Find(std::type_index(typeid(*component))))
    return path.get<std::string>() + ":" + type->Name();
  return path;
}

}  // namespace carvex
