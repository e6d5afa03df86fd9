#pragma once
// EntityExtension: the game's helpers over the entity manager (GameEntry::Entity()). Each takes
// the manager first; a null manager is logged and does nothing.

#include <any>
#include <string_view>

#include "framework/entity/entity_logic.h"

namespace carvex {
class EntityManager;
}

namespace Kestrel {

class Entity;

class EntityExtension {
 public:
  /// The shown entity with this id as the game's Entity logic; nullptr when none is shown (or its
  /// logic is not an Entity).
  static Entity* GetGameEntity(carvex::EntityManager* entityComponent, int entityId);
  /// Hides the entity that `entity` drives.
  static void HideEntity(carvex::EntityManager* entityComponent, Entity& entity);
  /// Attaches the entity that `entity` drives to the shown entity `ownerId`, below the object at
  /// `parentTransformPath` under the owner's object.
  static void AttachEntity(carvex::EntityManager* entityComponent, Entity& entity, int ownerId,
                           std::string_view parentTransformPath = {}, std::any userData = {});
  /// Meant for showing an entity of `logicType`; the game shows none, so it does nothing.
  static void ShowEntity(carvex::EntityManager* entityComponent, const carvex::EntityLogicType& logicType,
                         std::string_view entityGroup, int priority, std::any data);
  /// A fresh serial id for entities the game makes: -1, -2, -3, ... for the whole run.
  static int GenerateSerialId(carvex::EntityManager* entityComponent);

 private:
  static int s_SerialId;
};

}  // namespace Kestrel
