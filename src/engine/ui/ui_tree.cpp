/*
 * Turns the live root canvases into a flat list of graphics in draw order, and answers pointer
 * queries from that list. Build sorts the roots and sends Visit down each tree; Visit refreshes
 * layouts, applies grids and appends graphics to pending_, each tagged with a batch index. Build
 * then orders the batches and scatters the pending entries into ordered_, which Raycast reads
 * backwards. Raycast therefore sees the state of the last Build, apart from the flags it asks the
 * graphic for again.
 */
#include "engine/ui/ui_tree.h"

#include "engine/scene/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/grid_layout.h"
#include "engine/ui/ui_rect.h"

namespace carvex {

UITree::UITree() {
  roots_.reserve(16);
  batches_.reserve(32);
  sortedBatches_.reserve(32);
  pending_.reserve(256);
  ordered_.reserve(256);
}

// Returns an index, not a reference, because batches_ may reallocate as nested canvases add more
// batches during the walk.
uint32_t UITree::NewBatch(int order) {
  batches_.push_back({order, 0, 0});
  return static_cast<uint32_t>(batches_.size() - 1);
}

void UITree::Build(const std::vector<Ref<Canvas>>& canvases) {
  roots_.clear();
  batches_.clear();
  pending_.clear();
  ordered_.clear();

  // Root canvases by sorting order; equal orders keep the order they were registered in.
  for (const Ref<Canvas>& ref : canvases) {
    Canvas* c = ref.Get();
    if (!c || !c->IsActiveAndEnabled() || !c->IsRoot()) continue;
    size_t at = roots_.size();
    roots_.push_back(c);
    while (at > 0 && roots_[at - 1]->sortingOrder > c->sortingOrder) {
      roots_[at] = roots_[at - 1];
      --at;
    }
    roots_[at] = c;
  }
  for (Canvas* c : roots_) Visit(c->GetObject(), nullptr, 1.0f, true, NewBatch(c->sortingOrder));

  // Batches by order, ties in the order they were made (tree order); then the entries of each
  // batch go to their batch's place, keeping their own order.
  sortedBatches_.clear();
  // Insertion sort of indices; the strict comparison keeps equal orders in creation order. Batches
  // with orders 0, 5, 0 sort as 0, 2, 1.
  for (uint32_t b = 0; b < batches_.size(); ++b) {
    size_t at = sortedBatches_.size();
    sortedBatches_.push_back(b);
    while (at > 0 && batches_[sortedBatches_[at - 1]].order > batches_[b].order) {
      sortedBatches_[at] = sortedBatches_[at - 1];
      --at;
    }
    sortedBatches_[at] = b;
  }
  for (const Pending& p : pending_) ++batches_[p.batch].count;
  uint32_t offset = 0;
  for (uint32_t b : sortedBatches_) {
    // With counts 2, 1, 3 for those batches, the offsets become 0, 5, 2.
    batches_[b].offset = offset;
    offset += batches_[b].count;
  }
  ordered_.resize(pending_.size());
  for (const Pending& p : pending_) {
    Batch& b = batches_[p.batch];
    // The offset doubles as a write cursor, so after this loop it points past the batch's last
    // entry.
    UIGraphicEntry& e = ordered_[b.offset++];
    e = p.entry;
    e.sortingOrder = b.order;
  }
}

void UITree::Visit(SceneObject& object, const UIRect* parentRect, float alpha, bool blocks,
                   uint32_t batch) {
  if (!object.ActiveInHierarchy() || object.IsDestroying()) return;
  const UIRect* rect = UIRect::Find(object);
  if (rect) {
    const UIRect::Siblings& s = rect->Cache();
    // A root arrives with no parentRect and already has its batch from Build, so only nested
    // canvases are handled here. Batch, alpha and blocks are passed by value, so changes reach
    // this subtree but not later siblings.
    if (Canvas* canvas = s.canvas.Get(); canvas && parentRect) {
      if (!canvas->Enabled()) return;  // a switched-off canvas draws nothing of its tree
      if (canvas->overrideSorting) batch = NewBatch(canvas->sortingOrder);
    }
    if (const CanvasGroup* group = s.group.Get(); group && group->Enabled()) {
      alpha *= group->ClampedAlpha();
      blocks = blocks && group->blocksRaycasts;
    }
    // The grid places the children before they are laid out, against its own fresh layout.
    const UIRect* layoutParent = rect->ParentRect();
    // The second argument is true only if the layout parent is the nearest rect above that this
    // walk has just refreshed.
    const UIRect::Layout& layout =
        rect->RefreshAgainst(layoutParent, layoutParent && layoutParent == parentRect);
    if (GridLayout* grid = s.grid.Get(); grid && grid->Enabled()) grid->Apply();
    if (Graphic* g = s.graphic.Get(); g && g->IsActiveAndEnabled())
      pending_.push_back({{g, layout.localRect, layout.localToScreen, alpha, 0, blocks}, batch});
    parentRect = rect;
  }
  for (size_t i = 0; i < object.ChildCount(); ++i)
    Visit(*object.Child(i), parentRect, alpha, blocks, batch);
}

Graphic* UITree::Raycast(Vec2 screen) const {
  for (size_t i = ordered_.size(); i-- > 0;) {
    const UIGraphicEntry& e = ordered_[i];
    Graphic* g = e.graphic;
    // The graphic's flags are read afresh, since they may have changed after the walk. Alpha is
    // not tested here.
    if (!e.blocks || !g->raycastTarget || !g->IsActiveAndEnabled() || !e.toScreen.Invertible())
      continue;
    if (g->RaycastLocal(e.toScreen.Inverse().Apply(screen), e.rect)) return g;
  }
  return nullptr;
}

}  // namespace carvex
