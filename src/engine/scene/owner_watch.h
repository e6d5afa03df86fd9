#pragma once
// OwnerWatch: the optional owner of something that must end with it (a tween, a timer). It reads
// alive while no owner was given, or while the owner exists and — for a scene object or a
// component — its scene object is not being destroyed, so the end is noticed in the same frame
// Destroy is called rather than at removal.

#include "engine/scene/object.h"
#include "engine/scene/ref.h"

namespace carvex {

class SceneObject;

class OwnerWatch {
 public:
  OwnerWatch() = default;
  /// Watches `owner` (nullptr: nothing to watch, always alive).
  explicit OwnerWatch(Object* owner);

  bool Bound() const { return bound_; }
  /// False once the owner is gone or being destroyed.
  bool Alive() const;

 private:
  Ref<Object> target_;
  Ref<SceneObject> object_;  ///< the owner's scene object, to notice Destroy at once
  bool bound_ = false;
  bool watchesObject_ = false;
};

}  // namespace carvex
