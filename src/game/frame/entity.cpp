/*
 * Poses an entity's object from the data passed to its show; m_EntityData is replaced on each
 * show, before derived logic such as Effect reads it.
 */
#include "game/frame/entity.h"

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "game/frame/effect_data.h"

namespace Kestrel {

std::shared_ptr<EntityData> Entity::DataOf(const std::any& userData) {
  // std::any_cast matches the exact stored type and never converts to a base, so a
  // shared_ptr<EffectData> fails here and needs the test below.
  if (const auto* data = std::any_cast<std::shared_ptr<EntityData>>(&userData)) return *data;
  if (const auto* effect = std::any_cast<std::shared_ptr<EffectData>>(&userData)) return *effect;
  return nullptr;
}

void Entity::OnInit(const std::any& userData) {
  carvex::EntityLogic::OnInit(userData);
  // Nothing to look up: the engine has no animation component (see CachedAnimation).
  m_CachedAnimation = nullptr;
}

void Entity::OnShow(const std::any& userData) {
  carvex::EntityLogic::OnShow(userData);
  m_EntityData = DataOf(userData);
  if (!m_EntityData) return;
  GetObject().SetName(carvex::Str("[Entity ", Id(), "]"));
  carvex::Transform& transform = GetTransform();
  transform.SetLocalPosition(m_EntityData->Position());
  transform.SetLocalRotation(m_EntityData->Rotation());
  transform.SetLocalScale(carvex::Vec3(1.0f));
}

}  // namespace Kestrel
