#pragma once
// WriteContext: what a field needs while it writes its value: the objects that reference paths
// are written relative to, and the registered type names of referenced components.

#include <string>
#include <vector>

#include "engine/serial/json.h"

namespace carvex {

class Component;
class ComponentTypes;
class SceneObject;

class WriteContext {
 public:
  /// Paths start at one of `roots` (the template root, or a scene's root objects); with no
  /// roots, at each object's top-level ancestor.
  explicit WriteContext(const ComponentTypes& types, std::vector<const SceneObject*> roots = {})
      : types_(&types), roots_(std::move(roots)) {}

  const ComponentTypes& Types() const { return *types_; }

  /// "Knife/Blade", or null (with one warning) when the object lies outside the roots; null for
  /// nullptr.
  Json PathOf(const SceneObject* object) const;
  /// "Knife/Blade:PlayerBlade" (the path alone when the type is not registered); null when empty.
  Json PathOf(const Component* component) const;

 private:
  const ComponentTypes* types_;
  std::vector<const SceneObject*> roots_;
};

}  // namespace carvex
