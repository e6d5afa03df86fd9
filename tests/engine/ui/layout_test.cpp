/*
 * Checks where rects land on screen from anchors, pivots, scale and window size, against values
 * worked out by hand. The tests build a fresh world with a root canvas, add objects under it and
 * read the result back through the canvas, the rect or the component under test. Coordinates grow
 * right and up, so a rect's min is its bottom-left corner. Several checks read a rect straight
 * after a change with no frame stepped between, so they rely on rects bringing themselves up to
 * date when asked.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/grid_layout.h"
#include "engine/ui/slider.h"
#include "ui_fixture.h"

namespace carvex {
namespace {

using testing::UIWorld;

// Non-fatal checks, one per axis, so a miss in x still reports y. The failing line shown is in
// here, which is why looping tests add SCOPED_TRACE to name the case.
void ExpectNear(Vec2 a, Vec2 b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
}

// The expected scale is (width / 1080)^(1 - match) * (height / 1920)^match. For 800 x 600 at match
// 0.5 that is sqrt(0.741 * 0.3125), about 0.481, which makes the canvas about 1663 x 1247 units.
TEST(UILayout, CanvasScalingMapsScreenToCanvasAndBackAtAnyWindow) {
  struct Case {
    Vec2 screen;
    float match;
    float scale;  // expected pixels per canvas unit
  };
  // Log-lerp of the width scale and the height scale against 1080 x 1920.
  const Case cases[] = {
      {{540, 960}, 0.0f, 0.5f},
      {{540, 960}, 1.0f, 0.5f},
      {{1080, 1920}, 0.5f, 1.0f},
      {{1920, 1080}, 0.0f, 1920.0f / 1080.0f},
      {{1920, 1080}, 1.0f, 1080.0f / 1920.0f},
      {{1920, 1080}, 0.5f, 1.0f},  // sqrt(16/9 * 9/16)
      {{800, 600}, 0.0f, 800.0f / 1080.0f},
      {{800, 600}, 1.0f, 600.0f / 1920.0f},
      {{800, 600}, 0.5f, std::sqrt(800.0f / 1080.0f * 600.0f / 1920.0f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.screen.x << "x" << c.screen.y << " match " << c.match);
    UIWorld w(c.screen);
    SceneObject& root = w.MakeCanvas("root", 0);
    root.GetComponent<CanvasScaler>()->matchWidthOrHeight = c.match;
    const Canvas& canvas = *root.GetComponent<Canvas>();
    EXPECT_NEAR(canvas.ScaleFactor(), c.scale, 1e-5f);
    ExpectNear(canvas.CanvasSize(), c.screen / c.scale);
    // The root rect covers the window, in canvas units.
    ExpectNear(UIRect::Find(root)->Size(), c.screen / c.scale);

    // A centred container (like the flying texts' parent), turned and scaled.
    SceneObject& mid = w.world.CreateObject("mid", &root);
    UIRect& r = UIRect::Ensure(mid);
    r.sizeDelta = {400, 300};
    mid.GetTransform().SetLocalEulerAngles({0, 0, 30});
    mid.GetTransform().SetLocalScale({2, 0.5f, 1});
    for (Vec2 p : {Vec2(0, 0), c.screen * 0.5f, c.screen, Vec2(123.5f, 77.25f)}) {
      ExpectNear(canvas.CanvasToScreen(canvas.ScreenToCanvas(p)), p);
      Vec2 local;
      ASSERT_TRUE(r.ScreenToLocalPoint(p, local));
      ExpectNear(r.LocalToScreenPoint(local), p, 1e-2f);
    }
    // The window centre is the container's local origin, and canvas units scale to pixels.
    Vec2 local;
    // The step right of c.scale * 10 pixels is 10 canvas units. Undoing the 30 degree turn gives
    // (8.66, -5), and undoing the scale of 2 and 0.5 gives (4.33, -10).
    r.ScreenToLocalPoint(c.screen * 0.5f + Vec2(c.scale * 10, 0), local);
    ExpectNear(local, Vec2(10 * std::cos(30 * kDeg2Rad) / 2, -10 * std::sin(30 * kDeg2Rad) / 0.5f));
  }
}

// The anchors pick an area of the parent, sizeDelta is added to that area's size, and the pivot is
// offset by the position from the same fraction of the area. In the last case the area is x 540 to
// 1040 and y 60 to 960; the size stays 500 x 900 and the right edge moves from 1040 to 990, so min
// x is 490.
TEST(UILayout, AnchorsPivotAndSizeDeltaPlaceTheRect) {
  struct Case {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
    Rect2 expected;  // screen pixels in a 1080 x 1920 window (scale 1), inside a 1000 x 1800 parent
                     // at (40, 60)
  };
  const Case cases[] = {
      {"centred point",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {10, 20},
       {200, 100},
       {{540 - 100 + 10, 960 - 50 + 20}, {200, 100}}},
      {"stretch with margins",
       {0, 0},
       {1, 1},
       {0.5f, 0.5f},
       {0, 0},
       {-100, -200},
       {{90, 160}, {900, 1600}}},
      {"top-left corner, pivot top-left",
       {0, 1},
       {0, 1},
       {0, 1},
       {30, -40},
       {300, 200},
       {{70, 1860 - 40 - 200}, {300, 200}}},
      {"horizontal stretch across the bottom",
       {0, 0},
       {1, 0},
       {0.5f, 0},
       {0, 25},
       {-40, 150},
       {{60, 85}, {960, 150}}},
      {"stretched area offset from a pivot at its right",
       {0.5f, 0},
       {1, 0.5f},
       {1, 0.5f},
       {-50, 0},
       {0, 0},
       {{490, 60}, {500, 900}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UIWorld w;
    SceneObject& root = w.MakeCanvas("root", 0);
    SceneObject& parent = w.Box("parent", root, {40, 60}, {1000, 1800}, false);
    SceneObject& child = w.world.CreateObject("child", &parent);
    UIRect& r = UIRect::Ensure(child);
    r.SetAnchors(c.anchorMin, c.anchorMax);
    r.pivot = c.pivot;
    r.SetAnchoredPosition(c.position);
    r.sizeDelta = c.sizeDelta;
    const Rect2 got = r.ScreenBounds();
    ExpectNear(got.min, c.expected.min);
    ExpectNear(got.size, c.expected.size);
  }
}

TEST(UILayout, LayoutIsRecomputedOnlyWhenSomethingChanged) {
  UIWorld w;
  SceneObject& root = w.MakeCanvas("root", 0);
  SceneObject& parent = w.Box("parent", root, {0, 0}, {500, 500});
  SceneObject& child = w.Box("child", parent, {10, 10}, {50, 50});
  UIRect& p = *UIRect::Find(parent);
  UIRect& c = *UIRect::Find(child);
  uint64_t stamp = c.LayoutStamp();
  w.Step();
  w.ui.BuildDrawList(w.world);
  EXPECT_EQ(c.LayoutStamp(), stamp) << "nothing changed";
  p.sizeDelta = p.sizeDelta;  // writing the same value is no change
  EXPECT_EQ(c.LayoutStamp(), stamp);

  // Moves the baseline on after a check, so a later one can't pass on an earlier change.
  auto changed = [&](const char* what) {
    const uint64_t now = c.LayoutStamp();
    EXPECT_NE(now, stamp) << what;
    stamp = now;
  };
  p.SetAnchoredPosition({5, 0});
  changed("parent moved");
  parent.GetTransform().SetLocalScale({2, 2, 1});
  changed("parent scaled");
  child.GetTransform().SetLocalEulerAngles({0, 0, 90});
  changed("child turned");
  w.world.GetInput().SetScreenSize({540, 960});
  changed("window resized");
  // In canvas units the child's pivot is at (5 + 2 * 10, 2 * 10) = (25, 20) and its doubled side
  // is 100. The 90 degree turn swings the square to the left of that pivot, giving min (-75, 20),
  // and the half-size window halves this to (-37.5, 10).
  ExpectNear(c.ScreenBounds().min, Vec2((5 + 20) * 0.5f - 100 * 0.5f, 20 * 0.5f), 1e-3f);
}

TEST(UILayout, GridPlacesActiveChildrenRowByRowFromItsCorner) {
  UIWorld w;
  SceneObject& root = w.MakeCanvas("root", 0);
  SceneObject& grid = w.Box("grid", root, {0, 0}, {1000, 1000}, false);
  auto& layout = grid.AddComponent<GridLayout>();
  layout.cellSize = {200, 100};
  layout.spacing = {10, 20};
  layout.padding = {30, 0, 40, 0};  // left, right, top, bottom
  std::vector<SceneObject*> cells;
  for (int i = 0; i < 6; ++i) cells.push_back(&w.Box("cell", grid, {0, 0}, {1, 1}));
  cells[1]->SetActive(false);  // hidden cells take no place
  w.Step();
  w.ui.BuildDrawList(w.world);
  EXPECT_EQ(layout.ColumnCount(), 4);  // (1000 - 30 + 10) / 210
  // The first row's bottom is 1000 - 40 - 100 = 860, the next is 100 + 20 lower, and columns are
  // 210 apart. The empty entry belongs to the hidden cell: it keeps the indexes in step with cells
  // and the loop skips it.
  const Vec2 expectedMin[] = {{30, 860}, {}, {240, 860}, {450, 860}, {660, 860}, {30, 740}};
  for (int i : {0, 2, 3, 4, 5}) {
    SCOPED_TRACE(i);
    const Rect2 b = UIRect::Find(*cells[i])->ScreenBounds();
    ExpectNear(b.min, expectedMin[i]);
    ExpectNear(b.size, Vec2(200, 100));
  }
  EXPECT_EQ(layout.ContentSize(5), Vec2(30 + 4 * 200 + 3 * 10, 40 + 2 * 100 + 20));
}

TEST(UILayout, SliderClampsItsValueAndStretchesTheFill) {
  UIWorld w;
  SceneObject& root = w.MakeCanvas("root", 0);
  SceneObject& bar = w.Box("bar", root, {100, 100}, {400, 40});
  SceneObject& fill = w.world.CreateObject("fill", &bar);
  UIRect& fillRect = UIRect::Ensure(fill);
  fillRect.StretchToParent();
  auto& slider = bar.AddComponent<Slider>();
  slider.fillRect = &fillRect;
  int changes = 0;
  slider.AddValueChangedHandler([&](float) { ++changes; });
  struct Case {
    float in, out;
  };
  // One slider takes these values in turn, so the change count below depends on their order.
  for (const Case& c : {Case{0.25f, 0.25f}, Case{1.96f, 1.0f}, Case{-0.04f, 0.0f}, Case{NAN, 0.0f},
                        Case{0.03f, 0.03f}}) {
    SCOPED_TRACE(c.in);
    slider.SetValue(c.in);
    EXPECT_EQ(slider.Value(), c.out);
    ExpectNear(fillRect.ScreenBounds().size, Vec2(400 * c.out, 40));
  }
  EXPECT_EQ(changes, 4);  // NaN after -0.04 leaves the value at 0: no change

  // A display bar ignores the pointer; an interactable one follows it.
  w.Tap({400, 120});
  EXPECT_FLOAT_EQ(slider.Value(), 0.03f);
  slider.interactable = true;
  w.Tap({400, 120});
  // The bar runs from x = 100 to 500, so a tap at 400 gives (400 - 100) / 400 = 0.75.
  EXPECT_FLOAT_EQ(slider.Value(), 0.75f);
}

}  // namespace
}  // namespace carvex
