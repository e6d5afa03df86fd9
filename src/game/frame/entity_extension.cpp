/*
 * Bridges the game's Entity logic and the framework's carvex::Entity, which the manager works
 * with. The helpers that reach the manager check it through HasManager first, then translate
 * between the two types or pass the entity's id on. The only state is the serial id counter.
 */
#include "game/frame/entity_extension.h"

#include "engine/core/log.h"
#include "framework/entity/entity_manager.h"
#include "game/frame/entity.h"

namespace Kestrel {

namespace {

bool HasManager(const carvex::EntityManager* entityComponent, const char* what) {
  if (entityComponent) return true;
  carvex::Log::Warning(carvex::Str("EntityExtension::", what, ": there is no entity manager"));
  return false;
}

}  // namespace

// Holds the last id handed out. Counting down from 0 keeps generated ids negative, apart from ids
// of zero and above.
int EntityExtension::s_SerialId = 0;

Entity* EntityExtension::GetGameEntity(carvex::EntityManager* entityComponent, int entityId) {
  if (!HasManager(entityComponent, "GetGameEntity")) return nullptr;
  carvex::Entity* entity = entityComponent->GetEntity(entityId);
  if (!entity) return nullptr;
  // Unqualified Entity is the game's logic class here, not carvex::Entity. The cast gives nullptr
  // for a null logic or one of another class.
  return dynamic_cast<Entity*>(entity->Logic());
}

void EntityExtension::HideEntity(carvex::EntityManager* entityComponent, Entity& entity) {
  if (!HasManager(entityComponent, "HideEntity")) return;
  // The manager hides the framework entity, not the logic, so the logic must currently have one.
  carvex::Entity* shown = entity.GetEntity();
  if (!shown) {
    carvex::Log::Warning(carvex::Str("EntityExtension::HideEntity: '", entity.Name(), "' drives no entity"));
    return;
  }
  entityComponent->HideEntity(*shown);
}

void EntityExtension::AttachEntity(carvex::EntityManager* entityComponent, Entity& entity, int ownerId,
                                   std::string_view parentTransformPath, std::any userData) {
  if (!HasManager(entityComponent, "AttachEntity")) return;
  entityComponent->AttachEntity(entity.Id(), ownerId, parentTransformPath, std::move(userData));
}

void EntityExtension::ShowEntity(carvex::EntityManager* entityComponent, const carvex::EntityLogicType& logicType,
                                 std::string_view entityGroup, int priority, std::any data) {
  (void)entityComponent;
  (void)logicType;
  (void)entityGroup;
  (void)priority;
  (void)data;
}

int EntityExtension::GenerateSerialId(carvex::EntityManager* entityComponent) {
  (void)entityComponent;
  return --s_SerialId;
}

}  // namespace Kestrel
