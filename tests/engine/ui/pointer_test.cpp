#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/pointer_trigger.h"
#include "engine/ui/ui_actions.h"
#include "support/log_capture.h"
#include "ui_fixture.h"

namespace carvex {
namespace {

using testing::PointerLog;
using testing::UIWorld;
using Log = std::vector<std::string>;

// Two buttons over the same spot, in different canvases; the tap must reach only the one whose
// canvas draws on top, whatever order the canvases were made in.
TEST(UIPointer, TapFiresOnlyTheButtonOfTheTopCanvas) {
  struct Case {
    const char* name;
    int lowOrder, highOrder;
    bool highIsNested;  // the high one is an overriding canvas nested in a low root canvas
    bool highMadeFirst;
  };
  for (const Case& c :
       {Case{"roots", 0, 10, false, false}, Case{"roots, made first", 0, 10, false, true},
        Case{"nested override above a root", 3, 5, true, false},
        Case{"negative orders", -20, -5, false, true}}) {
    SCOPED_TRACE(c.name);
    UIWorld w;
    int low = 0, high = 0;
    auto make = [&](bool isHigh) {
      SceneObject* parent = nullptr;
      if (isHigh && c.highIsNested) parent = &w.MakeCanvas("holder", -100);
      SceneObject& canvas = isHigh ? w.MakeCanvas("high", c.highOrder, parent, c.highIsNested)
                                   : w.MakeCanvas("low", c.lowOrder);
      auto& b = w.Box("button", canvas, {100, 100}, {300, 200}).AddComponent<Button>();
      b.AddClickHandler([&, isHigh] { ++(isHigh ? high : low); });
    };
    make(c.highMadeFirst);
    make(!c.highMadeFirst);
    w.Tap({250, 200});
    EXPECT_EQ(high, 1);
    EXPECT_EQ(low, 0);
  }
}

// A tap area (invisible image taking pointer down) under a panel.
TEST(UIPointer, OpaquePanelKeepsTapsFromTheTapAreaUnderIt) {
  struct Case {
    const char* name;
    bool panelRaycast, panelGroupBlocks, panelInactive;
    int expectedDowns;
  };
  for (const Case& c : {Case{"opaque panel", true, true, false, 0},
                        Case{"panel not a raycast target", false, true, false, 1},
                        Case{"panel in a group that lets taps through", true, false, false, 1},
                        Case{"panel hidden", true, true, true, 1}}) {
    SCOPED_TRACE(c.name);
    UIWorld w;
    SceneObject& canvas = w.MakeCanvas("canvas", 0);
    SceneObject& area = w.Box("tapArea", canvas, {0, 0}, {1080, 1920});
    area.GetComponent<Image>()->color = Color(1, 1, 1, 0);
    int downs = 0;
    area.AddComponent<PointerTrigger>().Bind(PointerEventType::Down,
                                             [&](const PointerEvent&) { ++downs; });
    SceneObject& group = w.Box("popup", canvas, {0, 0}, {1080, 1920}, false);
    group.AddComponent<CanvasGroup>().blocksRaycasts = c.panelGroupBlocks;
    SceneObject& panel = w.Box("panel", group, {200, 200}, {600, 600});
    panel.GetComponent<Image>()->raycastTarget = c.panelRaycast;
    if (c.panelInactive) panel.SetActive(false);

    w.Tap({500, 500});
    EXPECT_EQ(downs, c.expectedDowns);
    w.Tap({1000, 1800});  // beside the panel: always the tap area
    EXPECT_EQ(downs, c.expectedDowns + 1);
  }
}

TEST(UIPointer, DragGoesFromBeginToEndToTheHandlerThatWasPressed) {
  UIWorld w;
  w.ui.SetDragThreshold(10);
  SceneObject& canvas = w.MakeCanvas("canvas", 0);
  Log log;
  // The preview area takes drags; the button inside it takes taps; another area lies beside.
  SceneObject& preview = w.Box("preview", canvas, {0, 0}, {500, 500});
  auto& dragger = preview.AddComponent<PointerLog>(log, kPointerDragEvents);
  SceneObject& button = w.Box("button", preview, {100, 100}, {100, 100});
  button.AddComponent<PointerLog>(log, kPointerTapEvents);
  w.Box("other", canvas, {600, 0}, {400, 500}).AddComponent<PointerLog>(log);

  w.Pointer(InputEventType::PointerDown, {150, 150});
  w.Pointer(InputEventType::PointerMove, {155, 150});  // under the threshold: no drag yet
  w.Step();
  EXPECT_EQ(log, (Log{"button.down"}));
  w.Pointer(InputEventType::PointerMove, {175, 150});
  w.Step();
  w.Pointer(InputEventType::PointerMove, {700, 160});  // over the other area: still ours
  w.Pointer(InputEventType::PointerUp, {700, 160});
  w.Step();

  EXPECT_EQ(log, (Log{"button.down", "preview.begin", "preview.drag", "preview.drag", "preview.end",
                      "button.up"}));  // a drag is not a click
  ASSERT_EQ(dragger.events.size(), 4u);
  EXPECT_EQ(dragger.events[1].delta, Vec2(20, 0));  // from the last move, 155 -> 175
  EXPECT_EQ(dragger.events[2].delta, Vec2(525, 10));
  EXPECT_EQ(dragger.events[3].position, Vec2(700, 160));
  for (const PointerEvent& e : dragger.events) EXPECT_EQ(e.pressPosition, Vec2(150, 150));

  log.clear();
  w.Tap({150, 150});  // a plain tap on the same button clicks and never drags
  EXPECT_EQ(log, (Log{"button.down", "button.up", "button.click"}));
}

TEST(UIPointer, ClickNeedsDownAndUpOverTheSameButton) {
  UIWorld w;
  SceneObject& canvas = w.MakeCanvas("canvas", 0);
  Log log;
  w.Box("a", canvas, {0, 0}, {100, 100}).AddComponent<PointerLog>(log, kPointerTapEvents);
  w.Box("b", canvas, {200, 0}, {100, 100}).AddComponent<PointerLog>(log, kPointerTapEvents);
  w.Pointer(InputEventType::PointerDown, {50, 50});
  w.Pointer(InputEventType::PointerUp, {250, 50});
  w.Step();
  EXPECT_EQ(log, (Log{"a.down", "a.up"}));
}

// The handler a template names, found on the form that holds the button.
class TestForm : public Component {
 public:
  int coins = 0;
  Vec2 lastDrag{0.0f};
  void ClickAddCoin() { ++coins; }
  void RotateDrag(const PointerEvent& e) { lastDrag = e.position; }
};

TEST(UIPointer, NamedHandlersRunOnTheNearestComponentOfTheirType) {
  UIActions::Register<TestForm>("TestForm", "ClickAddCoin", &TestForm::ClickAddCoin);
  UIActions::Register<TestForm>("TestForm", "RotateDrag", &TestForm::RotateDrag);
  UIWorld w;
  SceneObject& canvas = w.MakeCanvas("canvas", 0);
  SceneObject& form = w.Box("WinForm", canvas, {0, 0}, {1080, 1920}, false);
  auto& logic = form.AddComponent<TestForm>();
  SceneObject& panel = w.Box("panel", form, {0, 0}, {1080, 1000}, false);
  auto& button = w.Box("BtnAdd", panel, {100, 100}, {200, 100}).AddComponent<Button>();
  button.onClick = "TestForm.ClickAddCoin";
  int byCode = 0;
  button.AddClickHandler([&] { ++byCode; });
  auto& area = w.Box("preview", panel, {500, 100}, {400, 400}).AddComponent<PointerTrigger>();
  area.onDrag = "RotateDrag";  // a bare name finds the type that registered it

  w.Tap({150, 150});
  EXPECT_EQ(logic.coins, 1);
  EXPECT_EQ(byCode, 1);

  w.Pointer(InputEventType::PointerDown, {600, 200});
  w.Pointer(InputEventType::PointerMove, {640, 210});
  w.Pointer(InputEventType::PointerUp, {640, 210});
  w.Step();
  EXPECT_EQ(logic.lastDrag, Vec2(640, 210));

  // A form group that is not interactable silences the button; the tap still stops there.
  form.AddComponent<CanvasGroup>().interactable = false;
  w.Tap({150, 150});
  EXPECT_EQ(logic.coins, 1);
  EXPECT_EQ(byCode, 1);

  // A name with no target is reported, not fatal.
  testing::LogCapture capture;
  button.onClick = "NoSuchForm.Click";
  button.interactable = true;
  form.GetComponent<CanvasGroup>()->interactable = true;
  w.Tap({150, 150});
  EXPECT_TRUE(capture.Contains("NoSuchForm.Click"));
  EXPECT_EQ(byCode, 2);
}

}  // namespace
}  // namespace carvex
