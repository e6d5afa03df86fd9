#pragma once
// Effect: a timed entity that hides itself through GameEntry::Entity() once KeepTime seconds of
// game time (3 by default) have passed since its show. An effect shown without EffectData has
// no keep time and hides itself at its first update.

#include "game/frame/effect_data.h"
#include "game/frame/entity.h"

namespace Kestrel {

class Effect : public Entity {
 public:
  /// Game seconds since the last show.
  float ElapseSeconds() const { return m_ElapseSeconds; }
  const EffectData* GetEffectData() const { return m_EffectData.get(); }

 protected:
  void OnShow(const std::any& userData) override;
  void OnUpdate(float elapseSeconds, float realElapseSeconds) override;

 private:
  std::shared_ptr<EffectData> m_EffectData;
  float m_ElapseSeconds = 0.0f;
  bool m_ToldNoManager = false;  ///< the missing entity manager was logged for this show
};

}  // namespace Kestrel
