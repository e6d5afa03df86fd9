#pragma once
// EntityGroup: a named set of entities in the entity manager — the ones shown in it and the
// hidden objects it keeps for reuse (at most InstanceCapacity of them). Its objects live under
// the group's root object, a child of the manager's object.

#include <string>
#include <vector>

#include "engine/scene/ref.h"

namespace carvex {

class Entity;
class SceneObject;

class EntityGroup {
 public:
  const std::string& Name() const { return name_; }
  /// Hidden objects kept for reuse at most.
  int InstanceCapacity() const { return capacity_; }
  /// Entities shown in the group now.
  int EntityCount() const { return static_cast<int>(shown_.size()); }
  /// Hidden objects waiting for reuse.
  int HiddenInstanceCount() const { return static_cast<int>(hidden_.size()); }
  bool HasEntity(int entityId) const { return GetEntity(entityId) != nullptr; }
  /// The shown entity with this id, or nullptr.
  Entity* GetEntity(int entityId) const;
  /// The shown entities, in show order.
  const std::vector<Entity*>& Entities() const { return shown_; }
  /// The object the group's entities sit under, or nullptr once it is gone.
  SceneObject* Root() const { return root_.Get(); }

 private:
  friend class EntityManager;
  EntityGroup(std::string name, int capacity) : name_(std::move(name)), capacity_(capacity) {}

  std::string name_;
  int capacity_;
  Ref<SceneObject> root_;
  std::vector<Entity*> shown_;
  std::vector<Entity*> hidden_;  ///< oldest first
};

}  // namespace carvex
