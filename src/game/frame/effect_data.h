#pragma once
// EffectData: the show data of a timed effect; KeepTime is how long it stays before it hides
// itself.

#include "game/frame/entity_data.h"

namespace Kestrel {

class EffectData : public EntityData {
 public:
  EffectData(int entityId, int typeId) : EntityData(entityId, typeId) {}

  /// Seconds of game time the effect stays shown (3 unless changed).
  float KeepTime() const { return m_KeepTime; }

 protected:
  float m_KeepTime = 3.0f;
};

}  // namespace Kestrel
