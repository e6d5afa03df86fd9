#pragma once
// UIRect: the placement of a UI object inside its parent rect. Anchors pick a point or an area of
// the parent (0..1 of its size), the pivot is the object's own reference point (0..1 of its size),
// the anchored position moves the pivot away from the anchor reference and the size delta grows
// the rect beyond the anchored area. Units are canvas units (1080 x 1920 reference resolution at a
// matching window size).
//
// Scale and rotation come from the object's Transform (local scale x/y, and the local rotation
// seen flat on the screen, so an Euler z turn spins the rect counter-clockwise). The Transform's
// local position is not used by UI objects: the UIRect places them.
//
// Layout is pulled on demand and cached: it is recomputed only when the fields, the Transform,
// the parent's layout, or (for a root canvas) the window size changed.

#include <cstdint>

#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/ui/affine2.h"
#include "engine/ui/rect2.h"

namespace carvex {

class Canvas;
class CanvasGroup;
class CanvasScaler;
class Graphic;
class GridLayout;

class UIRect : public Component {
 public:
  /// Lower-left anchor, as a fraction of the parent rect (0..1).
  Vec2 anchorMin{0.5f, 0.5f};
  /// Upper-right anchor; equal to anchorMin for a point anchor.
  Vec2 anchorMax{0.5f, 0.5f};
  /// The rect's own reference point as a fraction of its size; it rotates and scales about it.
  Vec2 pivot{0.5f, 0.5f};
  /// Pivot position relative to the anchor reference point, canvas units; z is kept for code
  /// that copies full positions and does not affect the 2D layout.
  Vec3 anchoredPosition{0.0f, 0.0f, 0.0f};
  /// Size beyond the anchored area (the whole size for point anchors), canvas units.
  Vec2 sizeDelta{100.0f, 100.0f};

  /// The UIRect on `object`, or nullptr.
  static UIRect* Find(const SceneObject& object);
  /// The UIRect on `object`, adding one when there is none.
  static UIRect& Ensure(SceneObject& object);

  void SetAnchors(Vec2 min, Vec2 max) {
    anchorMin = min;
    anchorMax = max;
  }
  void SetAnchoredPosition(Vec2 p) {
    anchoredPosition.x = p.x;
    anchoredPosition.y = p.y;
  }
  Vec2 AnchoredPosition2() const { return {anchoredPosition.x, anchoredPosition.y}; }
  /// Fills the parent exactly: anchors (0, 0)-(1, 1), anchored position and size delta zero.
  void StretchToParent();

  // --- Computed layout (recomputed first when something changed) --------------------------

  /// The rect in its own local units, the pivot at (0, 0).
  Rect2 LocalRect() const;
  /// Width and height in local units.
  Vec2 Size() const { return LocalRect().size; }
  /// Maps local units onto screen pixels ((0, 0) at the bottom-left of the window).
  const Affine2& LocalToScreen() const;
  Vec2 LocalToScreenPoint(Vec2 local) const { return LocalToScreen().Apply(local); }
  /// The local point under a screen point; false (and (0, 0)) when the rect is scaled to zero.
  bool ScreenToLocalPoint(Vec2 screen, Vec2& local) const;
  /// True when the screen point lies inside the rect (edges included).
  bool ContainsScreenPoint(Vec2 screen) const;
  /// Axis-aligned bounds of the rect on screen, pixels.
  Rect2 ScreenBounds() const;
  /// Changes each time the computed layout changes; dependants compare it to see a change.
  uint64_t LayoutStamp() const;

  // --- Sibling UI components (cached; found again when the object's components change) -----

  Canvas* GetCanvas() const { return Cache().canvas.Get(); }
  CanvasScaler* GetScaler() const { return Cache().scaler.Get(); }
  CanvasGroup* GetGroup() const { return Cache().group.Get(); }
  Graphic* GetGraphic() const { return Cache().graphic.Get(); }
  GridLayout* GetGrid() const { return Cache().grid.Get(); }

  /// The rect this one is laid out in: the nearest UIRect on an ancestor; nullptr for a root
  /// (a root canvas, or an object with no UI parent).
  UIRect* ParentRect() const;
  /// True when this object or an ancestor carries a Canvas.
  bool InCanvasTree() const;

 private:
  friend class UITree;
  struct Siblings {
    Ref<Canvas> canvas;
    Ref<CanvasScaler> scaler;
    Ref<CanvasGroup> group;
    Ref<Graphic> graphic;
    Ref<GridLayout> grid;
    size_t componentCount = static_cast<size_t>(-1);
    uint8_t present = 0;  ///< which of the refs were set when found (to notice removals)
  };
  struct Layout {
    // Inputs seen by the last computation.
    Vec2 anchorMin{-1.0f}, anchorMax{-1.0f}, pivot{-1.0f}, position{0.0f}, sizeDelta{0.0f};
    uint32_t transformVersion = 0;
    uint64_t parentStamp = 0;
    const UIRect* parent = nullptr;
    Vec2 screen{-1.0f};
    float rootScale = -1.0f;
    bool valid = false;
    // Results.
    Rect2 localRect;
    Affine2 localToScreen;
    uint64_t stamp = 0;
  };

  const Siblings& Cache() const;
  /// The nearest UIRect on an ancestor, cached while the direct parent stays the same.
  UIRect* NearestAncestorRect() const;
  /// Brings the layout up to date. `parentFresh`: the caller has just refreshed the parent in
  /// this same pass, so its result is used without checking it again (the tree walk).
  const Layout& Refresh(bool parentFresh = false) const;
  /// Refresh with the parent rect already known (ParentRect()).
  const Layout& RefreshAgainst(const UIRect* parent, bool parentFresh) const;

  mutable Siblings siblings_;
  mutable Layout layout_;
  mutable Ref<UIRect> parentRect_;
  mutable const SceneObject* parentObject_ = nullptr;
  mutable bool parentKnown_ = false;
};

}  // namespace carvex
