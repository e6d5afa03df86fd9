#pragma once
// UGuiGroupHelper: the helper on the root object of each UI group. It gives the group's canvas
// its own sorting order, DepthFactor × the group's depth, so that the forms of a deeper group
// draw above those of a shallower one, and stretches the group over the whole screen.

#include "engine/scene/ref.h"
#include "framework/ui/form_group_helper.h"

namespace carvex {
class Canvas;
}

namespace Kestrel::UI {

class UGuiGroupHelper : public carvex::FormGroupHelper {
 public:
  /// Drawing-order step between group depths.
  static constexpr int DepthFactor = 1;

  /// Stores the depth and sorts the group's canvas at DepthFactor × `depth`, on its own sorting.
  /// The form manager calls it whenever the group's depth is set.
  void SetDepth(int depth) override;

 protected:
  /// Finds or adds the group's canvas.
  void OnCreated() override;
  /// Sorts the canvas by the stored depth and stretches the group's rect over its parent.
  void OnFirstFrame() override;

 private:
  carvex::Canvas& CachedCanvas();

  int m_Depth = 0;
  carvex::Ref<carvex::Canvas> m_CachedCanvas;
};

}  // namespace Kestrel::UI
