#pragma once
// UITree (internal to the UI system): one walk over the canvases that brings every rect's layout
// up to date, applies grid layouts and lists the visible graphics in draw order: canvases by
// sorting order (ties by the order they were seen), then tree order inside a canvas, so later
// siblings come later. The last entry is the top-most. Storage is kept between walks.

#include <cstdint>
#include <vector>

#include "engine/math/math.h"
#include "engine/scene/ref.h"
#include "engine/ui/affine2.h"
#include "engine/ui/rect2.h"

namespace carvex {

class Canvas;
class Graphic;
class SceneObject;
class UIRect;

struct UIGraphicEntry {
  Graphic* graphic = nullptr;
  Rect2 rect;            ///< its local rect as laid out by the walk
  Affine2 toScreen;      ///< local units to screen pixels
  float alpha = 1.0f;    ///< product of the canvas group alphas above (and on) its object
  int sortingOrder = 0;  ///< of the canvas it draws in
  bool blocks = true;    ///< no canvas group above switched raycasts off
};

class UITree {
 public:
  UITree();

  /// Walks the live root canvases among `canvases`.
  void Build(const std::vector<Ref<Canvas>>& canvases);
  /// The graphics of the last walk, first drawn first.
  const std::vector<UIGraphicEntry>& Ordered() const { return ordered_; }
  /// The top-most graphic of the last walk under a screen point that takes the pointer, or null.
  Graphic* Raycast(Vec2 screen) const;

 private:
  struct Batch {
    int order;
    uint32_t count;
    uint32_t offset;
  };
  struct Pending {
    UIGraphicEntry entry;
    uint32_t batch;
  };
  void Visit(SceneObject& object, const UIRect* parentRect, float alpha, bool blocks,
             uint32_t batch);
  uint32_t NewBatch(int order);

  std::vector<Canvas*> roots_;
  std::vector<Batch> batches_;
  std::vector<uint32_t> sortedBatches_;
  std::vector<Pending> pending_;
  std::vector<UIGraphicEntry> ordered_;
};

}  // namespace carvex
