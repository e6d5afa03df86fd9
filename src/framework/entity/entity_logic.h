#pragma once
// EntityLogic: the behaviour of an entity, a component on the entity's object that the entity
// manager drives. The manager calls OnInit once per object (right after it is built from its
// template), OnShow each time the object is shown, OnUpdate every frame while it is shown,
// OnHide when it is hidden (the object is kept, inactive, for the next show of the same
// template), and the attach callbacks when entities are attached to each other. The manager
// activates and deactivates the object itself, so overrides need not.
//
// EntityLogicType names a logic class for ShowEntity: EntityLogicType::Of<Effect>().

#include <any>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

#include "engine/scene/component.h"

namespace carvex {

class Entity;
class EntityManager;
class SceneObject;

class EntityLogic : public Component {
 public:
  /// The entity this logic drives, or nullptr before its first show.
  carvex::Entity* GetEntity() const { return entity_; }
  /// The id of the entity this logic drives while it is shown or being shown; 0 otherwise.
  int Id() const;
  /// True while the entity is shown.
  bool Available() const;

 protected:
  friend class EntityManager;

  /// Once per object, after it was built and before its first OnShow.
  virtual void OnInit(const std::any& userData) { (void)userData; }
  /// When the kept object is let go for good (the group keeps too many hidden ones, or the
  /// manager shuts down); the object is destroyed right after.
  virtual void OnRecycle() {}
  /// Each time the entity is shown; the object is active already.
  virtual void OnShow(const std::any& userData) { (void)userData; }
  /// Each time the entity is hidden, before its object is deactivated. `isShutdown` is true when
  /// the manager itself is going away.
  virtual void OnHide(bool isShutdown, const std::any& userData) {
    (void)isShutdown;
    (void)userData;
  }
  /// `childEntity` was attached below `parentObject` (this entity's object or one below it).
  virtual void OnAttached(EntityLogic& childEntity, SceneObject& parentObject, const std::any& userData) {
    (void)childEntity;
    (void)parentObject;
    (void)userData;
  }
  /// `childEntity` was detached from this entity.
  virtual void OnDetached(EntityLogic& childEntity, const std::any& userData) {
    (void)childEntity;
    (void)userData;
  }
  /// This entity was attached below `parentObject` of `parentEntity`.
  virtual void OnAttachTo(EntityLogic& parentEntity, SceneObject& parentObject, const std::any& userData) {
    (void)parentEntity;
    (void)parentObject;
    (void)userData;
  }
  /// This entity was detached from `parentEntity`.
  virtual void OnDetachFrom(EntityLogic& parentEntity, const std::any& userData) {
    (void)parentEntity;
    (void)userData;
  }
  /// Every frame while shown, during the manager's frame update: game and real seconds.
  virtual void OnUpdate(float elapseSeconds, float realElapseSeconds) {
    (void)elapseSeconds;
    (void)realElapseSeconds;
  }

 private:
  carvex::Entity* entity_ = nullptr;
};

/// A logic class, and how to make one when the template's object does not carry it.
struct EntityLogicType {
  std::type_index type = typeid(void);
  std::unique_ptr<EntityLogic> (*make)() = nullptr;

  template <typename T>
  static EntityLogicType Of() {
    static_assert(std::is_base_of_v<EntityLogic, T>, "entity logic types derive from EntityLogic");
    return {typeid(T), []() -> std::unique_ptr<EntityLogic> { return std::make_unique<T>(); }};
  }
};

}  // namespace carvex
