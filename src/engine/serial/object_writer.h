#pragma once
// ObjectWriter: writes live (or template) object trees back in the template and scene format
// of FORMAT.md, through the component descriptors. Members at their defaults are left out;
// nested template instances come out expanded, as plain objects.

#include "engine/serial/component_types.h"
#include "engine/serial/json.h"

namespace carvex {

class Scene;
class SceneObject;
class WriteContext;

class ObjectWriter {
 public:
  explicit ObjectWriter(const ComponentTypes& types = ComponentTypes::Default()) : types_(types) {}

  /// A template document of the tree under `root`; references are paths from `root` (those
  /// pointing outside the tree are written as null, with a warning).
  Json WriteTemplate(const SceneObject& root) const;
  /// A scene document {"scene": name, "objects": [...]}; paths start at the scene's roots.
  Json WriteScene(const Scene& scene) const;

 private:
  Json WriteNode(const SceneObject& object, WriteContext& ctx) const;

  const ComponentTypes& types_;
};

}  // namespace carvex
