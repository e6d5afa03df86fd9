#include "game/frame/effect.h"

#include "engine/core/log.h"
#include "framework/entity/entity_manager.h"
#include "game/frame/entity_extension.h"
#include "game/frame/game_entry.h"

namespace Kestrel {

void Effect::OnShow(const std::any& userData) {
  Entity::OnShow(userData);
  m_EffectData = std::dynamic_pointer_cast<EffectData>(m_EntityData);
  m_ElapseSeconds = 0.0f;
  m_ToldNoManager = false;
}

void Effect::OnUpdate(float elapseSeconds, float realElapseSeconds) {
  Entity::OnUpdate(elapseSeconds, realElapseSeconds);
  m_ElapseSeconds += elapseSeconds;
  // Without EffectData there is no keep time to wait for: the effect ends at once rather than
  // staying shown for good.
  if (m_EffectData && m_ElapseSeconds < m_EffectData->KeepTime()) return;
  carvex::EntityManager* entities = GameEntry::Entity();
  if (!entities) {
    if (!m_ToldNoManager)
      carvex::Log::Warning(carvex::Str("Effect '", Name(), "': there is no entity manager to hide it"));
    m_ToldNoManager = true;
    return;
  }
  EntityExtension::HideEntity(entities, *this);
}

}  // namespace Kestrel
