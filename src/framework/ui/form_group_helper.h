#pragma once
// FormGroupHelper: the component on a UI group's root object through which the form manager
// tells the group its depth. The game derives its own helper (drawing order from the depth) and
// names it in the manager's scene data; this base only remembers the depth.

#include "engine/scene/component.h"

namespace carvex {

class FormGroupHelper : public Component {
 public:
  /// The manager calls it when the group is made and whenever the group's depth is set.
  virtual void SetDepth(int depth) { depth_ = depth; }
  /// The depth last given to this base (derived helpers keep their own).
  int GivenDepth() const { return depth_; }

 private:
  int depth_ = 0;
};

}  // namespace carvex
