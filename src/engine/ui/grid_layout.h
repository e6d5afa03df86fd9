#pragma once
// GridLayout: places the active children of its object in a grid of equal cells, row by row from
// a start corner (the skin shop's cells). It drives the children's anchors, pivot, position and
// size; the UI system applies it every frame before laying the children out, and setting a
// child's fields to the values it already has changes nothing, so a still grid costs no layout.

#include "engine/math/math.h"
#include "engine/scene/component.h"

namespace carvex {

enum class GridCorner : uint8_t { UpperLeft, UpperRight, LowerLeft, LowerRight };

class GridLayout : public Component {
 public:
  /// Size of every cell, canvas units.
  Vec2 cellSize{100.0f, 100.0f};
  /// Gap between neighbouring cells, canvas units.
  Vec2 spacing{0.0f, 0.0f};
  /// Space kept free inside the rect: left, right, top, bottom.
  Vec4 padding{0.0f, 0.0f, 0.0f, 0.0f};
  /// Where the first cell goes; rows fill away from it.
  GridCorner startCorner = GridCorner::UpperLeft;
  /// Cells per row; 0 fits as many as the width allows (at least one).
  int columns = 0;

  /// Places the children now.
  void Apply();
  /// Columns in use for the current width.
  int ColumnCount() const;
  /// Width and height that `count` cells take, padding included (for sizing a scroll content).
  Vec2 ContentSize(int count) const;

 protected:
  void OnCreated() override;
};

}  // namespace carvex
