#pragma once
// Entity: the game's base entity logic. On show it takes its EntityData (the show's user data,
// a std::shared_ptr<EntityData>), names its object "[Entity {id}]" and puts the object at the
// data's local position and rotation with scale one. Other user data leaves the object as it is.

#include <any>
#include <memory>

#include "framework/entity/entity_logic.h"
#include "game/frame/entity_data.h"

namespace Kestrel {

class Entity : public carvex::EntityLogic {
 public:
  /// The show data taken on the last show, or nullptr.
  const EntityData* GetEntityData() const { return m_EntityData.get(); }

  /// The object's animation component. The engine has no animation component yet, so this stays
  /// empty unless code sets it.
  carvex::Component* CachedAnimation() const { return m_CachedAnimation; }
  void SetCachedAnimation(carvex::Component* animation) { m_CachedAnimation = animation; }

  /// The EntityData a show's user data carries (a shared_ptr to EntityData or to a record
  /// derived from it), or nullptr.
  static std::shared_ptr<EntityData> DataOf(const std::any& userData);

 protected:
  void OnInit(const std::any& userData) override;
  void OnShow(const std::any& userData) override;

  std::shared_ptr<EntityData> m_EntityData;

 private:
  carvex::Component* m_CachedAnimation = nullptr;
};

}  // namespace Kestrel
