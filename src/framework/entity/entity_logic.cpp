/*
 * Reads a logic's state from its Entity record; without one it reports 0 and unavailable.
 */
#include "framework/entity/entity_logic.h"

#include "framework/entity/entity.h"

namespace carvex {

int EntityLogic::Id() const { return entity_ ? entity_->Id() : 0; }

bool EntityLogic::Available() const { return entity_ && entity_->IsShown() && entity_->Logic() == this; }

}  // namespace carvex
