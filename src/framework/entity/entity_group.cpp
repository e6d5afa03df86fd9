/*
 * Finds a group's shown entity by linear search; hidden ones never match.
 */
#include "framework/entity/entity_group.h"

#include "framework/entity/entity.h"

namespace carvex {

Entity* EntityGroup::GetEntity(int entityId) const {
  for (Entity* e : shown_)
    if (e->Id() == entityId) return e;
  return nullptr;
}

}  // namespace carvex
