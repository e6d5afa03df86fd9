/*
 * Places child rects in equal cells, row by row from the chosen corner. Apply writes the anchors,
 * pivot, size and position of the children, while ContentSize works out the space for a given
 * count from the same columns and gaps without touching them.
 */
#include "engine/ui/grid_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/scene_object.h"
#include "engine/ui/ui_rect.h"

namespace carvex {

void GridLayout::OnCreated() {
  UIRect::Ensure(GetObject());
}

int GridLayout::ColumnCount() const {
  if (columns > 0) return columns;
  const UIRect* r = UIRect::Find(GetObject());
  const float width = r ? r->Size().x : 0.0f;
  const float step = cellSize.x + spacing.x;
  if (!(step > 0.0f)) return 1;
  // A row of n cells has n - 1 gaps, so one gap is added back: width 320, cells of 100, gap 10 and
  // no padding give 330 / 110 = 3 columns.
  const float free = width - padding.x - padding.y + spacing.x;
  // The small addend keeps a quotient that rounding left just under a whole number from losing a
  // column.
  return std::max(1, static_cast<int>(std::floor(free / step + 1e-4f)));
}

Vec2 GridLayout::ContentSize(int count) const {
  const int cols = ColumnCount();
  const int used = std::clamp(count, 0, cols);
  // Rounds up: 7 cells in 3 columns give 9 / 3 = 3 rows.
  const int rows = count > 0 ? (count + cols - 1) / cols : 0;
  const auto span = [](int n, float cell, float gap) {
    return n > 0 ? n * cell + (n - 1) * gap : 0.0f;
  };
  return {padding.x + padding.y + span(used, cellSize.x, spacing.x),
          padding.z + padding.w + span(rows, cellSize.y, spacing.y)};
}

void GridLayout::Apply() {
  const SceneObject& o = GetObject();
  const int cols = ColumnCount();
  const bool right = startCorner == GridCorner::UpperRight || startCorner == GridCorner::LowerRight;
  const bool upper = startCorner == GridCorner::UpperLeft || startCorner == GridCorner::UpperRight;
  const Vec2 corner{right ? 1.0f : 0.0f, upper ? 1.0f : 0.0f};
  const float sx = right ? -1.0f : 1.0f, sy = upper ? -1.0f : 1.0f;
  const float padX = right ? padding.y : padding.x, padY = upper ? padding.z : padding.w;
  int index = 0;
  for (size_t i = 0; i < o.ChildCount(); ++i) {
    SceneObject& child = *o.Child(i);
    // Skipped children do not advance the index, so later ones close up without a hole.
    if (!child.ActiveSelf() || child.IsDestroying()) continue;
    UIRect* r = UIRect::Find(child);
    if (!r) continue;
    const int col = index % cols, row = index / cols;
    ++index;
    r->anchorMin = corner;
    r->anchorMax = corner;
    r->pivot = {0.5f, 0.5f};
    r->sizeDelta = cellSize;
    // The pivot is the cell's centre, hence the half cell. From the right with cells of 100, gap
    // 10 and no padding, column 1 lies at -(110 + 50) = -160.
    r->SetAnchoredPosition({sx * (padX + col * (cellSize.x + spacing.x) + 0.5f * cellSize.x),
                            sy * (padY + row * (cellSize.y + spacing.y) + 0.5f * cellSize.y)});
  }
}

}  // namespace carvex
