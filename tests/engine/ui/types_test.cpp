/*
 * Covers two ways UI state is set from outside the components: a JSON template that builds a whole
 * form, and tweens that write to a group and a rect over time. The first test registers the type
 * and handler names, loads the text, instantiates it under a canvas, then checks it by tapping and
 * by reading the draw list. The second steps the world frame by frame and compares the values at
 * chosen moments.
 */
#include <gtest/gtest.h>

#include "engine/serial/template_cache.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_actions.h"
#include "engine/ui/ui_tweens.h"
#include "engine/ui/ui_types.h"
#include "ui_fixture.h"

namespace carvex {
namespace {

using testing::UIWorld;

class CoinForm : public Component {
 public:
  int coins = 0;
  void ClickAddCoin() { ++coins; }
};

// The slider names its fill by a path starting at the form's own name, and that child comes later
// in the text than the slider itself. The value of 1.5 is out of range on purpose, to show that
// loading clamps it.
constexpr const char* kForm = R"({
  "name": "WinForm",
  "components": [
    {"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
    {"type": "Canvas", "sortingOrder": 5, "overrideSorting": true},
    {"type": "CanvasGroup", "alpha": 0.5},
    {"type": "CoinForm"}
  ],
  "children": [
    {"name": "BtnAdd", "components": [
      {"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
       "anchoredPosition": [100, 100, 0], "sizeDelta": [200, 100]},
      {"type": "Image", "sprite": "Assets/Project/Textures/Btn.png", "color": "#FF8000",
       "shape": "RoundedRect", "cornerRadius": 20},
      {"type": "Button", "onClick": "CoinForm.ClickAddCoin"}
    ]},
    {"name": "Bar", "components": [
      {"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
       "anchoredPosition": [100, 300, 0], "sizeDelta": [400, 40]},
      {"type": "Slider", "fillRect": "WinForm/Bar/Fill", "value": 1.5, "direction": "RightToLeft"}
    ], "children": [
      {"name": "Fill", "components": [
        {"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}]}
    ]},
    {"name": "Tip", "components": [
      {"type": "UIRect", "sizeDelta": [400, 80]},
      {"type": "Text", "text": "获得200金币~", "fontSize": 36, "alignment": "MiddleCenter",
       "color": [1, 0.92, 0.016, 1], "raycastTarget": false}
    ]}
  ]
})";

TEST(UITypes, FormTemplateLoadsWiresAndDraws) {
  ComponentTypes types;
  RegisterUITypes(types);
  RegisterUITypes(types);  // a second call changes nothing
  // CoinForm is registered twice for two uses: here so the template's "type" can create it, and in
  // UIActions so the button's onClick string can reach its method.
  types.Register<CoinForm>("CoinForm");
  UIActions::Register<CoinForm>("CoinForm", "ClickAddCoin", &CoinForm::ClickAddCoin);
  TemplateCache cache(types, nullptr);
  ASSERT_TRUE(cache.LoadText("Assets/Project/UI/UIPrefabs/Game/WinForm.prefab", kForm).Ok());

  UIWorld w;
  SceneObject& root = w.MakeCanvas("root", 0);
  SceneObject* form =
      cache.Instantiate("Assets/Project/UI/UIPrefabs/Game/WinForm.prefab", w.world, &root);
  ASSERT_NE(form, nullptr);

  w.Tap({150, 150});
  EXPECT_EQ(form->GetComponent<CoinForm>()->coins, 1);

  const Slider& slider = *form->Find("Bar")->GetComponent<Slider>();
  EXPECT_EQ(slider.Value(), 1.0f);  // clamped when the form was created
  // At value 1 the fill covers the whole 400-wide bar, whichever end it grows from.
  EXPECT_EQ(UIRect::Find(*form->Find("Bar/Fill"))->ScreenBounds(), (Rect2{{100, 300}, {400, 40}}));

  const DrawList& list = w.ui.BuildDrawList(w.world);
  // The button's image and the tip's text are the two commands; the bar and its fill have no
  // graphic to draw.
  ASSERT_EQ(list.Size(), 2u);
  EXPECT_EQ(list[0].texture, "Assets/Project/Textures/Btn.png");  // no sprite loader: whole texture
  EXPECT_EQ(list[0].color, Color::FromBytes(255, 128, 0));
  EXPECT_EQ(list[0].shape, DrawShape::RoundedRect);
  EXPECT_EQ(list[0].sortingOrder, 5);
  EXPECT_FLOAT_EQ(list[0].alpha, 0.5f);
  EXPECT_EQ(list[1].text, "获得200金币~");
  EXPECT_EQ(list[1].color, Color(1, 0.92f, 0.016f, 1));
  EXPECT_EQ(list[1].alignment, TextAlignment::MiddleCenter);
}

TEST(UITypes, TweensFadeAGroupAndRaiseARect) {
  UIWorld w;
  SceneObject& root = w.MakeCanvas("root", 0);
  SceneObject& bubble = w.Box("bubble", root, {0, 0}, {100, 100});
  auto& group = bubble.AddComponent<CanvasGroup>();
  UIRect& rect = *UIRect::Find(bubble);
  // A marker: the tweens below write x and y on this same position, and z must still be 7 at the
  // end.
  rect.anchoredPosition.z = 7;
  // A tip bubble: still for 1 s, then up 80 while fading out over 1.8 s.
  TweenAlpha(group, 0.0f, 1.8f, Ease::Linear).SetDelay(1.0f);
  TweenAnchorPosY(rect, 80.0f, 1.8f, Ease::Linear).SetDelay(1.0f);
  TweenAnchorPosX(rect, 30.0f, 0.5f, Ease::Linear);
  auto run = [&](double seconds) {
    // Steps 60 frames per second of run time; adding 0.5 rounds, so a product just under a whole
    // number doesn't lose a frame.
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) w.Step();
  };
  run(1.0);
  EXPECT_NEAR(group.alpha, 1.0f, 1e-4f);
  EXPECT_NEAR(rect.anchoredPosition.y, 0.0f, 1e-3f);
  EXPECT_FLOAT_EQ(rect.anchoredPosition.x, 30.0f);
  // Now 1.9 s in, the delayed tweens are 0.9 / 1.8 = half done. One frame moves alpha by about
  // 0.009 and y by about 0.74, so the tolerances allow roughly two frames.
  run(0.9);
  EXPECT_NEAR(group.alpha, 0.5f, 0.02f);
  EXPECT_NEAR(rect.anchoredPosition.y, 40.0f, 1.5f);
  // At 2.9 s the tweens are past their end at 2.8 s, so the end values must be exact.
  run(1.0);
  EXPECT_EQ(group.alpha, 0.0f);
  EXPECT_EQ(rect.anchoredPosition, Vec3(30, 80, 7));

  // Both-axis move; destroying the object ends it quietly.
  Tween move = TweenAnchorPos(rect, {0, 0}, 1.0f);
  // Gets the move running before its target goes away. The step after Destroy must not write to
  // the rect, and the references to group and rect can't be used from then on.
  w.Step();
  w.world.Destroy(bubble);
  w.Step();
  EXPECT_FALSE(move.IsActive());
}

}  // namespace
}  // namespace carvex
