#pragma once
// ObjectCopier: deep-copies object trees through the component descriptors: names, tags, layers,
// active flags, local poses, components with every described field, children. References held
// by the copies that point into the copied trees are re-pointed to the copies; references to
// anything else keep their target. The copies are dormant: their components get no hook until
// World::Awaken, so OnCreated sees every field and reference already set.

#include <span>
#include <vector>

#include "engine/serial/component_types.h"
#include "engine/serial/object_map.h"

namespace carvex {

class SceneObject;
class World;

class ObjectCopier {
 public:
  explicit ObjectCopier(const ComponentTypes& types) : types_(types) {}

  /// Copies each source tree, in order, as dormant objects under `parent` (or as roots of the
  /// active scene of `world`). Sources may belong to another world. Components whose type is
  /// not registered are left out with a warning. Returns the copied roots.
  std::vector<SceneObject*> CopyDormant(std::span<const SceneObject* const> sources, World& world,
                                        SceneObject* parent);

  /// What each copied object and component was copied from, after CopyDormant.
  const ObjectMap& Map() const { return map_; }

 private:
  struct Copied {
    Component* copy;
    const ComponentType* type;
  };
  SceneObject& CopyNode(const SceneObject& source, World& world, SceneObject* parent);

  const ComponentTypes& types_;
  ObjectMap map_;
  std::vector<Copied> copied_;
};

/// Copies a live object tree (Unity-style Instantiate of an existing object) under `parent`,
/// or as a root of the active scene: fields by descriptors, references inside the tree
/// re-pointed to the copies. The copy is awakened before this returns. Logs and returns nullptr
/// when `parent` belongs to another world.
SceneObject* Clone(const SceneObject& source, SceneObject* parent = nullptr,
                   const ComponentTypes& types = ComponentTypes::Default());

}  // namespace carvex
