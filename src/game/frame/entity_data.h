#pragma once
// EntityData: what an entity is shown with — its id, its type id and the local pose its object
// takes on show. Handed to the entity manager as the show's user data, as a
// std::shared_ptr<EntityData> (or a pointer to a derived record such as EffectData).

#include <memory>

#include "engine/math/math.h"

namespace Kestrel {

class EntityData {
 public:
  EntityData(int entityId, int typeId) : m_Id(entityId), m_TypeId(typeId) {}
  virtual ~EntityData() = default;

  /// The entity id.
  int Id() const { return m_Id; }
  /// The entity type id.
  int TypeId() const { return m_TypeId; }
  /// Local position on show, metres.
  const carvex::Vec3& Position() const { return m_Position; }
  void SetPosition(const carvex::Vec3& position) { m_Position = position; }
  /// Local rotation on show.
  const carvex::Quat& Rotation() const { return m_Rotation; }
  void SetRotation(const carvex::Quat& rotation) { m_Rotation = rotation; }

 private:
  int m_Id;
  int m_TypeId;
  carvex::Vec3 m_Position{0.0f};
  carvex::Quat m_Rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace Kestrel
