#pragma once
// Entity: one object the entity manager built from a template, with its logic. While shown it has
// the id it was shown with; hidden, it waits (inactive) in its group for the next show of the
// same template and logic type. Owned by the EntityManager; hold ids, not pointers, across frames.

#include <string>
#include <typeindex>
#include <vector>

#include "engine/scene/ref.h"

namespace carvex {

class EntityGroup;
class EntityLogic;
class SceneObject;

class Entity {
 public:
  /// The id it is shown with; 0 while hidden.
  int Id() const { return id_; }
  /// The template asset it was built from.
  const std::string& AssetName() const { return assetName_; }
  EntityGroup& Group() const { return *group_; }
  /// Its object, or nullptr once that object is gone.
  SceneObject* GetObject() const { return object_.Get(); }
  /// Its logic, or nullptr once that component is gone.
  EntityLogic* Logic() const { return logic_.Get(); }
  bool IsShown() const { return shown_; }
  /// The entity it is attached to, or nullptr.
  Entity* Parent() const { return parent_; }
  /// The entities attached to it, in attach order.
  const std::vector<Entity*>& Children() const { return children_; }

 private:
  friend class EntityManager;
  Entity(std::string assetName, EntityGroup& group, std::type_index logicType)
      : assetName_(std::move(assetName)), group_(&group), logicType_(logicType) {}

  int id_ = 0;
  std::string assetName_;
  EntityGroup* group_;
  std::type_index logicType_;
  Ref<SceneObject> object_;
  Ref<EntityLogic> logic_;
  bool shown_ = false;
  Entity* parent_ = nullptr;
  std::vector<Entity*> children_;
};

}  // namespace carvex
