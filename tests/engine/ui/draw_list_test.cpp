#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/estimate_text_measurer.h"
#include "engine/ui/recording_ui_renderer.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "support/allocation_counter.h"
#include "ui_fixture.h"

namespace carvex {
namespace {

using testing::UIWorld;

std::vector<std::string> Names(const DrawList& list) {
  std::vector<std::string> out;
  for (const DrawCommand& c : list) out.push_back(c.source->Name());
  return out;
}

TEST(UIDrawList, FollowsCanvasSortingOrderThenTreeOrder) {
  UIWorld w;
  SceneObject& front = w.MakeCanvas("front", 5);
  SceneObject& back = w.MakeCanvas("back", 0);  // made later, drawn first
  w.Box("a", front, {0, 0}, {10, 10});
  SceneObject& b = w.Box("b", front, {0, 0}, {10, 10});
  w.Box("b1", b, {0, 0}, {10, 10});  // a child draws after its parent, before the next sibling
  SceneObject& popup = w.MakeCanvas("popup", 20, &front, true);
  w.Box("p", popup, {0, 0}, {10, 10});
  SceneObject& inline_ = w.MakeCanvas("inline", 99, &front, false);  // no override: tree order
  w.Box("i", inline_, {0, 0}, {10, 10});
  SceneObject& below = w.MakeCanvas("below", -1, &front, true);
  w.Box("n", below, {0, 0}, {10, 10});
  w.Box("c", front, {0, 0}, {10, 10});
  w.Box("z", back, {0, 0}, {10, 10});

  const DrawList& list = w.ui.BuildDrawList(w.world);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"n", "z", "a", "b", "b1", "i", "c", "p"}));
  std::vector<int> orders;
  for (const DrawCommand& c : list) orders.push_back(c.sortingOrder);
  EXPECT_EQ(orders, (std::vector<int>{-1, 0, 5, 5, 5, 5, 5, 20}));

  // Reordering at run time (a form moved up its group) takes effect on the next list.
  back.GetComponent<Canvas>()->sortingOrder = 30;
  EXPECT_EQ(Names(w.ui.BuildDrawList(w.world)).back(), "z");
  // And taps follow the same order: the top-most is hit.
  EXPECT_EQ(&w.ui.Raycast(w.world, {5, 5})->GetObject(), w.world.Find("z"));
}

TEST(UIDrawList, GroupAlphasMultiplyDownTheTree) {
  UIWorld w;
  SceneObject& root = w.MakeCanvas("root", 0);
  SceneObject& form = w.Box("form", root, {0, 0}, {100, 100});
  form.AddComponent<CanvasGroup>().alpha = 0.5f;
  SceneObject& panel = w.Box("panel", form, {0, 0}, {100, 100});
  auto& inner = panel.AddComponent<CanvasGroup>();
  inner.alpha = 0.4f;
  SceneObject& icon = w.Box("icon", panel, {0, 0}, {100, 100});
  icon.GetComponent<Image>()->color = Color(1, 0, 0, 0.5f);

  const DrawList& list = w.ui.BuildDrawList(w.world);
  ASSERT_EQ(list.Size(), 3u);
  EXPECT_FLOAT_EQ(list[0].alpha, 0.5f);
  EXPECT_FLOAT_EQ(list[1].alpha, 0.2f);
  EXPECT_FLOAT_EQ(list[2].alpha, 0.2f);
  EXPECT_FLOAT_EQ(list[2].color.a, 0.5f);  // the graphic's own alpha stays in its colour
  EXPECT_FLOAT_EQ(CanvasGroup::AlphaAt(icon), 0.2f);

  // Out-of-range alphas clamp; a disabled group counts for nothing; alpha 0 draws nothing but
  // still takes taps (a faded-in form is tappable from its first frame).
  inner.alpha = 7.0f;
  EXPECT_FLOAT_EQ(w.ui.BuildDrawList(w.world)[2].alpha, 0.5f);
  inner.SetEnabled(false);
  inner.alpha = 0.0f;
  EXPECT_FLOAT_EQ(w.ui.BuildDrawList(w.world)[2].alpha, 0.5f);
  form.GetComponent<CanvasGroup>()->alpha = 0.0f;
  EXPECT_TRUE(w.ui.BuildDrawList(w.world).Empty());
  EXPECT_EQ(&w.ui.Raycast(w.world, {50, 50})->GetObject(), &icon);
}

TEST(UIDrawList, TextIsMeasuredAndWrappedWithCjkAsOneEm) {
  const EstimateTextMeasurer& m = EstimateTextMeasurer::Instance();
  EXPECT_FLOAT_EQ(m.Width("", 40, "关卡:12"), 2 * 40 + 3 * 20);
  EXPECT_FLOAT_EQ(m.Width("", 40, "获得200金币~"), 4 * 40 + 4 * 20);
  EXPECT_FLOAT_EQ(m.Width("", 10, "\xff\xfe"), 2 * 5);  // broken bytes: one narrow mark each

  struct Case {
    const char* text;
    float width;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"Hello big world", 200, {"Hello big", "world"}},  // 20 per ASCII char at size 40
      {"Hello big world", 1000, {"Hello big world"}},
      {"成功购买~", 110, {"成功", "购买~"}},        // break on either side of CJK
      {"成功购买~", 90, {"成功", "购", "买~"}},     // "~" never starts a line
      {"获得200金币~", 150, {"获得200", "金币~"}},  // digits stay together
      {"abcdefgh", 100, {"abcde", "fgh"}},          // one long word is cut
      {"two\nlines", 1000, {"two", "lines"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<TextLine> lines;
    BreakTextLines(c.text, "", 40, true, c.width, m, lines);
    std::vector<std::string> got;
    for (const TextLine& l : lines)
      got.emplace_back(std::string(c.text).substr(l.begin, l.end - l.begin));
    EXPECT_EQ(got, c.lines);
  }
}

TEST(UIDrawList, TextRunsCarryTheLinesInTheirBoxes) {
  UIWorld w;
  RecordingUIRenderer renderer;
  w.ui.SetRenderer(&renderer);
  SceneObject& root = w.MakeCanvas("root", 0);
  SceneObject& label = w.Box("label", root, {100, 100}, {200, 200}, false);
  auto& text = label.AddComponent<Text>();
  text.text = "Hello big world";
  text.font = "Assets/Project/Fonts/Main.ttf";
  text.fontSize = 40;
  text.color = Color(0.2f, 0.3f, 0.4f, 1);
  text.alignment = TextAlignment::LowerCenter;
  w.Step();
  EXPECT_EQ(renderer.Texts(), (std::vector<std::string>{"Hello big", "world"}));
  const auto& cmds = renderer.Last();
  ASSERT_EQ(cmds.size(), 2u);
  // Two 48-unit lines stacked on the bottom edge of the rect.
  EXPECT_EQ(cmds[0].command.rect, (Rect2{{0, 48}, {200, 48}}));
  EXPECT_EQ(cmds[1].command.rect, (Rect2{{0, 0}, {200, 48}}));
  EXPECT_EQ(cmds[1].font, "Assets/Project/Fonts/Main.ttf");
  EXPECT_EQ(cmds[1].command.alignment, TextAlignment::LowerCenter);
  EXPECT_EQ(cmds[1].command.color, Color(0.2f, 0.3f, 0.4f, 1));
  EXPECT_EQ(cmds[0].command.transform.Apply({0, 48}), Vec2(100, 148));
  text.text = "关卡:3";
  w.Step();
  EXPECT_EQ(renderer.Texts(), (std::vector<std::string>{"关卡:3"}));
}

TEST(UIDrawList, ImagesDrawSlicedRoundedAndFilled) {
  UIWorld w;
  SceneObject& root = w.MakeCanvas("root", 0);
  auto& sliced = *w.Box("sliced", root, {0, 0}, {200, 100}).GetComponent<Image>();
  // A 64 x 32 region at (0, 0) of a 128 x 128 texture with 16-pixel borders left and right, 8 top.
  sliced.SetSprite(Sprite::FromRegion("Assets/Project/Textures/Panel.png", {128, 128},
                                      {{0, 0}, {64, 32}}, {0.5f, 0.5f}, {16, 0, 16, 8}));
  sliced.imageType = ImageType::Sliced;
  auto& pill = *w.Box("pill", root, {0, 0}, {300, 60}).GetComponent<Image>();
  pill.shape = DrawShape::RoundedRect;
  pill.cornerRadius = 500;  // more than half the height: a pill
  pill.imageType = ImageType::Filled;
  pill.fillAmount = 0.25f;
  pill.fillOrigin = FillOrigin::Right;

  const DrawList& list = w.ui.BuildDrawList(w.world);
  ASSERT_EQ(list.Size(), 7u);  // 6 slices (the bottom border is zero), then the pill
  EXPECT_EQ(list[0].rect, (Rect2{{0, 0}, {16, 92}}));  // left, middle row
  EXPECT_EQ(list[0].uv, (Rect2{{0, 0}, {16.0f / 128, 24.0f / 128}}));
  EXPECT_EQ(list[4].rect, (Rect2{{16, 92}, {168, 8}}));  // top middle
  EXPECT_EQ(list[4].texture, "Assets/Project/Textures/Panel.png");
  const DrawCommand& p = list[6];
  EXPECT_TRUE(p.texture.empty());
  EXPECT_EQ(p.shape, DrawShape::RoundedRect);
  EXPECT_FLOAT_EQ(p.cornerRadius, 30);
  EXPECT_EQ(p.VisibleRect(), (Rect2{{225, 0}, {75, 60}}));

  // A whole-texture sprite (as a loaded skin icon) covers all of it, pivot at its corner.
  auto icon = Sprite::FromTexture("Assets/Project/Textures/SkinTextures/1.png", 256, 128);
  EXPECT_EQ(icon->uv, Rect2::Unit());
  EXPECT_EQ(icon->pixelSize, Vec2(256, 128));
  EXPECT_EQ(icon->pivot, Vec2(0, 0));
}

// A cover image keeps its picture's shape in any rect and fills it, cropping the middle out of
// a square picture in a tall rect and in a wide one; a picture of no size shows as it is.
TEST(UIDrawList, CoverImagesFillTheirRectWithoutStretching) {
  UIWorld w;
  SceneObject& root = w.MakeCanvas("root", 0);
  struct Case {
    Vec2 rect;
    Rect2 uv;
  };
  const Case cases[] = {
      {{540, 960}, {{0.21875f, 0}, {0.5625f, 1}}},   // portrait: the sides go
      {{1920, 1080}, {{0, 0.21875f}, {1, 0.5625f}}},  // landscape: the top and bottom go
      {{300, 300}, Rect2::Unit()},
  };
  for (const Case& c : cases) {
    auto& image = *w.Box("backdrop", root, {0, 0}, c.rect).GetComponent<Image>();
    image.SetSprite(Sprite::FromTexture("Assets/Project/Textures/UI/LoadingBackdrop.png", 512, 512));
    image.imageType = ImageType::Cover;
    const DrawList& list = w.ui.BuildDrawList(w.world);
    const DrawCommand& d = list[list.Size() - 1];
    EXPECT_EQ(d.rect.size, c.rect);
    EXPECT_NEAR(d.uv.min.x, c.uv.min.x, 1e-6f) << c.rect.x;
    EXPECT_NEAR(d.uv.min.y, c.uv.min.y, 1e-6f) << c.rect.x;
    EXPECT_NEAR(d.uv.size.x, c.uv.size.x, 1e-6f) << c.rect.x;
    EXPECT_NEAR(d.uv.size.y, c.uv.size.y, 1e-6f) << c.rect.x;
    // Same picture pixels per rect unit across and up: no stretch.
    EXPECT_NEAR(d.uv.size.x * 512 / d.rect.size.x, d.uv.size.y * 512 / d.rect.size.y, 1e-6f);
    EXPECT_FALSE(d.cover);
    w.world.Destroy(image.GetObject());
    w.Step();
  }
  // Named by path only (as templates do), the picture's size is the renderer's to know.
  auto& named = *w.Box("named", root, {0, 0}, {1920, 1080}).GetComponent<Image>();
  named.sprite = AssetRef<Sprite>("Assets/Project/Textures/UI/LoadingBackdrop.png");
  named.imageType = ImageType::Cover;
  const DrawList& list = w.ui.BuildDrawList(w.world);
  EXPECT_TRUE(list[list.Size() - 1].cover);
  EXPECT_EQ(list[list.Size() - 1].uv, Rect2::Unit());
  EXPECT_EQ(CoverUv(Rect2::Unit(), {512, 512}, {0, 100}), Rect2::Unit());
}

// A HUD-like screen stepped with no change: no frame may touch the heap.
TEST(UIDrawList, SteadyFrameAllocatesNothing) {
  UIWorld w;
  class CountingRenderer : public UIRenderer {
   public:
    void Draw(const DrawList& list) override { commands = list.Size(); }
    size_t commands = 0;
  } renderer;
  w.ui.SetRenderer(&renderer);
  SceneObject& root = w.MakeCanvas("root", 0);
  SceneObject& form = w.MakeCanvas("GameForm", 100, &root, true);
  form.AddComponent<CanvasGroup>();
  for (int i = 0; i < 3; ++i) {
    SceneObject& bar = w.Box("bar", form, {100, 100.0f + 60 * i}, {400, 40});
    SceneObject& fill = w.Box("fill", bar, {0, 0}, {0, 0});
    UIRect::Find(fill)->StretchToParent();
    auto& s = bar.AddComponent<Slider>();
    s.fillRect = UIRect::Find(fill);
    s.SetValue(0.3f * i);
    auto& t = w.Box("count", bar, {0, 0}, {100, 40}, false).AddComponent<Text>();
    t.text = "关卡:12 is a longer label that wraps over several lines";
  }
  w.Box("restart", form, {800, 100}, {200, 200}).AddComponent<Button>().AddClickHandler([] {});
  for (int i = 0; i < 3; ++i) w.Step();  // warm up: first layouts, caches, capacities
  ASSERT_GT(renderer.commands, 9u);

  // The counter must see allocations, or the check below proves nothing.
  {
    testing::AllocationScope allocations;
    int* volatile probe = new int(1);
    delete probe;
    ASSERT_EQ(allocations.Count(), 1u);
  }

  testing::AllocationScope allocations;
  for (int i = 0; i < 10; ++i) w.Step();
  EXPECT_EQ(allocations.Count(), 0u);
}

}  // namespace
}  // namespace carvex
