/*
 * Forwards a component's lookups to its owning object, turns changes of the enabled flag into
 * activation or OnDisabled, and hands routines to the world's scheduler with this component as
 * owner.
 */
#include "engine/scene/component.h"

#include "engine/core/log.h"
#include "engine/scene/world.h"

namespace carvex {

Transform& Component::GetTransform() const { return object_->GetTransform(); }
World& Component::GetWorld() const { return object_->GetWorld(); }
const std::string& Component::Name() const { return object_->Name(); }

bool Component::CanRun() const { return live_ && !destroying_; }

bool Component::IsActiveAndEnabled() const {
  return enabled_ && !destroying_ && object_ && object_->ActiveInHierarchy();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Before the object is awake only the flag changes.
  if (!object_ || !object_->awake_ || destroying_) return;
  if (enabled) {
    if (object_->ActiveInHierarchy()) GetWorld().ComponentActivated(*this);
  } else if (live_) {
    // Cleared before the hook, so code called from OnDisabled already sees CanRun() false.
    live_ = false;
    OnDisabled();
  }
}

RoutineId Component::StartRoutine(Routine routine) {
  if (!object_ || destroying_ || !object_->ActiveInHierarchy()) {
    Log::Warning(Str("routine not started: object '", object_ ? object_->Name() : std::string("?"),
                     "' is inactive or destroyed"));
    // The routine's first step has already run; returning destroys its frame, so the rest never
    // does.
    return 0;
  }
  return GetWorld().Routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineId id) {
  if (id != 0) GetWorld().Routines().Stop(id);
}

void Component::StopAllRoutines() { GetWorld().Routines().StopAll(*this); }

}  // namespace carvex
