/*
 * Turns anchors, pivot, offsets and the Transform's rotation and scale into a local rect and a
 * local-to-screen matrix. Layout queries go through Refresh, which finds the parent rect and lets
 * RefreshAgainst compare the stored inputs before computing again. Unless the parent is known to
 * be fresh it is refreshed first, so a query works its way up to the root. A new stamp on a parent
 * makes its children compute anew. The caches are mutable members, so even const calls write and
 * must not run concurrently.
 */
#include "engine/ui/ui_rect.h"

#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/graphic.h"
#include "engine/ui/grid_layout.h"

namespace carvex {
namespace {

// Every computation takes a new stamp, so a stamp names one layout result for good: a child that
// saw stamp 7 of one parent never mistakes another parent's layout for it.
uint64_t NextStamp() {
  // Counting starts at 1, so the 0 in a new Layout or in a root's parentStamp matches no computed
  // layout.
  static uint64_t counter = 0;
  return ++counter;
}

// Bits of Siblings::present. An empty ref alone cannot tell a component that was never there from
// one that was removed.
enum : uint8_t { kHasCanvas = 1, kHasScaler = 2, kHasGroup = 4, kHasGraphic = 8, kHasGrid = 16 };

}  // namespace

UIRect* UIRect::Find(const SceneObject& object) {
  // The rect is nearly always the first component; check it before the general search.
  const auto& list = object.Components();
  if (!list.empty())
    if (auto* r = dynamic_cast<UIRect*>(list.front().get())) return r;
  return object.GetComponent<UIRect>();
}

UIRect& UIRect::Ensure(SceneObject& object) {
  if (UIRect* r = Find(object)) return *r;
  return object.AddComponent<UIRect>();
}

void UIRect::StretchToParent() {
  anchorMin = {0.0f, 0.0f};
  anchorMax = {1.0f, 1.0f};
  anchoredPosition = {0.0f, 0.0f, 0.0f};
  sizeDelta = {0.0f, 0.0f};
}

const UIRect::Siblings& UIRect::Cache() const {
  Siblings& s = siblings_;
  const SceneObject& o = GetObject();
  // Any change to the component list changes its size, except a removal and an addition in the
  // same frame; a removed one leaves its ref empty, so check the refs that were set as well.
  if (o.Components().size() == s.componentCount) {
    // With a canvas and a group `present` is 5; if the group's ref has since emptied, bit 4
    // without a ref forces a new search.
    const uint8_t p = s.present;
    const bool gone = ((p & kHasCanvas) && !s.canvas) || ((p & kHasScaler) && !s.scaler) ||
                      ((p & kHasGroup) && !s.group) || ((p & kHasGraphic) && !s.graphic) ||
                      ((p & kHasGrid) && !s.grid);
    if (!gone) return s;
  }
  s = Siblings{};
  s.componentCount = o.Components().size();
  for (const auto& c : o.Components()) {
    Component* p = c.get();
    // The first component of each kind is kept, and `continue` spares it the remaining casts.
    if (!s.canvas)
      if (auto* t = dynamic_cast<Canvas*>(p)) {
        s.canvas = t;
        s.present |= kHasCanvas;
        continue;
      }
    if (!s.scaler)
      if (auto* t = dynamic_cast<CanvasScaler*>(p)) {
        s.scaler = t;
        s.present |= kHasScaler;
        continue;
      }
    if (!s.group)
      if (auto* t = dynamic_cast<CanvasGroup*>(p)) {
        s.group = t;
        s.present |= kHasGroup;
        continue;
      }
    if (!s.graphic)
      if (auto* t = dynamic_cast<Graphic*>(p)) {
        s.graphic = t;
        s.present |= kHasGraphic;
        continue;
      }
    if (!s.grid)
      if (auto* t = dynamic_cast<GridLayout*>(p)) {
        s.grid = t;
        s.present |= kHasGrid;
        continue;
      }
  }
  return s;
}

UIRect* UIRect::NearestAncestorRect() const {
  const SceneObject& o = GetObject();
  // The cached rect holds while the direct parent is the same and the rect still exists. An empty
  // ref counts as an answer only without a parent, so an object whose ancestors have no rect
  // searches again each time and notices one added later.
  if (parentKnown_ && parentObject_ == o.Parent() && (parentRect_ || !parentObject_))
    return parentRect_.Get();
  parentObject_ = o.Parent();
  parentRect_.Reset();
  for (const SceneObject* p = o.Parent(); p; p = p->Parent())
    if (UIRect* r = Find(*p)) {
      parentRect_.Reset(r);
      break;
    }
  parentKnown_ = true;
  return parentRect_.Get();
}

bool UIRect::InCanvasTree() const {
  for (const UIRect* r = this; r; r = r->NearestAncestorRect())
    if (r->GetCanvas()) return true;
  return false;
}

UIRect* UIRect::ParentRect() const {
  // A canvas nested in another canvas keeps its parent and is laid out like a plain rect.
  UIRect* parent = NearestAncestorRect();
  // A root canvas covers the window whatever its parents are.
  if (parent && GetCanvas() && !parent->InCanvasTree()) return nullptr;
  return parent;
}

const UIRect::Layout& UIRect::Refresh(bool parentFresh) const {
  return RefreshAgainst(ParentRect(), parentFresh);
}

const UIRect::Layout& UIRect::RefreshAgainst(const UIRect* parent, bool parentFresh) const {
  Layout& L = layout_;
  const Transform& t = GetTransform();

  Vec2 parentMin{0.0f}, parentSize{0.0f};
  Affine2 parentToScreen;
  Vec2 screen{0.0f};
  float rootScale = 1.0f;
  const bool rootCanvas = !parent && GetCanvas();
  if (parent) {
    // `parentFresh` counts only if the parent has a valid layout; otherwise the parent checks
    // itself first, and so on up to the root.
    const Layout& P = parentFresh && parent->layout_.valid ? parent->layout_ : parent->Refresh();
    parentMin = P.localRect.min;
    parentSize = P.localRect.size;
    parentToScreen = P.localToScreen;
    // The stamp stands for the parent's rect and matrix, so comparing one number covers changes
    // further up: each recomputed ancestor gives the rect below it a reason to recompute too.
    if (L.valid && L.parent == parent && L.parentStamp == P.stamp && L.anchorMin == anchorMin &&
        L.anchorMax == anchorMax && L.pivot == pivot && L.position == AnchoredPosition2() &&
        L.sizeDelta == sizeDelta && L.transformVersion == t.Version())
      return L;
    L.parentStamp = P.stamp;
  } else {
    screen = GetWorld().GetInput().ScreenSize();
    if (rootCanvas) rootScale = GetCanvas()->ScaleFactor();
    if (L.valid && !L.parent && L.screen == screen && L.rootScale == rootScale &&
        L.anchorMin == anchorMin && L.anchorMax == anchorMax && L.pivot == pivot &&
        L.position == AnchoredPosition2() && L.sizeDelta == sizeDelta &&
        L.transformVersion == t.Version())
      return L;
    // At factor 0.5 a 540 x 960 window is 1080 x 1920 canvas units, and the matrix turns units
    // back into pixels. A root without a canvas keeps factor 1.
    parentSize = screen / rootScale;
    parentToScreen = Affine2::Scale(rootScale);
    L.parentStamp = 0;
  }

  // Store the inputs that the checks above compare, so that the next call can return early.
  L.valid = true;
  L.parent = parent;
  L.screen = screen;
  L.rootScale = rootScale;
  L.anchorMin = anchorMin;
  L.anchorMax = anchorMax;
  L.pivot = pivot;
  L.position = AnchoredPosition2();
  L.sizeDelta = sizeDelta;
  L.transformVersion = t.Version();

  if (rootCanvas) {
    // A root canvas is the window, in canvas units; its own anchors and offsets do not apply.
    L.localRect = {-pivot * parentSize, parentSize};
    // The pivot is local (0, 0), so it is moved to its place in the window: pivot (0.5, 0.5) of
    // 1080 x 1920 goes to (540, 960), which puts the lower-left corner at (0, 0).
    L.localToScreen = parentToScreen * Affine2::Translation(pivot * parentSize);
  } else {
    // Along x, with a parent from -100 to 100, anchors 0.25 and 0.75 give a0 = -50 and a1 = 50. A
    // size delta of -20 leaves a width of 80; pivot 0.5 and position 10 put the pivot at 10.
    const Vec2 a0 = parentMin + anchorMin * parentSize;
    const Vec2 a1 = parentMin + anchorMax * parentSize;
    // A negative size delta may exceed the anchored area; the size then stops at zero instead of
    // turning the rect inside out.
    const Vec2 size = glm::max(a1 - a0 + sizeDelta, Vec2(0.0f));
    const Vec2 pivotAt = a0 + (a1 - a0) * pivot + AnchoredPosition2();
    // The local rotation seen flat on the screen, with the local scale.
    const Quat q = t.LocalRotation();
    const Vec3 s = t.LocalScale();
    const Vec3 x = q * Vec3(1.0f, 0.0f, 0.0f);
    const Vec3 y = q * Vec3(0.0f, 1.0f, 0.0f);
    // Dropping z flattens the turned axes: a 60 degree turn about y halves the width seen on
    // screen.
    Affine2 local{Vec2(x.x, x.y) * s.x, Vec2(y.x, y.y) * s.y, pivotAt};
    L.localRect = {-pivot * size, size};
    L.localToScreen = parentToScreen * local;
  }
  // Reached only after a computation, so dependants see a new stamp even if the numbers come out
  // equal.
  L.stamp = NextStamp();
  return L;
}

Rect2 UIRect::LocalRect() const {
  return Refresh().localRect;
}
const Affine2& UIRect::LocalToScreen() const {
  return Refresh().localToScreen;
}
uint64_t UIRect::LayoutStamp() const {
  return Refresh().stamp;
}

bool UIRect::ScreenToLocalPoint(Vec2 screen, Vec2& local) const {
  const Affine2& m = LocalToScreen();
  if (!m.Invertible()) {
    local = Vec2(0.0f);
    return false;
  }
  local = m.Inverse().Apply(screen);
  return true;
}

bool UIRect::ContainsScreenPoint(Vec2 screen) const {
  Vec2 local;
  // Testing in local space is exact for a turned rect, where ScreenBounds would also take points
  // in the empty corners.
  return ScreenToLocalPoint(screen, local) && LocalRect().Contains(local);
}

Rect2 UIRect::ScreenBounds() const {
  const Layout& L = Refresh();
  const Rect2& r = L.localRect;
  // After a rotation any corner can be the outermost, so all four are mapped: a 100 x 100 square
  // turned by 45 degrees has bounds about 141 wide.
  const Vec2 c[4] = {L.localToScreen.Apply(r.min), L.localToScreen.Apply({r.Max().x, r.min.y}),
                     L.localToScreen.Apply(r.Max()), L.localToScreen.Apply({r.min.x, r.Max().y})};
  Vec2 lo = c[0], hi = c[0];
  for (const Vec2& p : c) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return Rect2::FromMinMax(lo, hi);
}

}  // namespace carvex
