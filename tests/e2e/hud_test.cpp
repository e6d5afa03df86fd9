// The in-game HUD on the real content: level 1 laid out by the preview, the real "Game/GameForm"
// template open in "Middle". The counter and its bars, the drain and the finish count-off, the
// flying texts and coins (and where they land at any window size), the three layouts, the jump
// area against the buttons, and the keys that tap.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content_run.h"
#include "engine/host/desktop_host.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/serial/object_copier.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "framework/event/event_pool.h"
#include "framework/ui/form_manager.h"
#include "game/frame/asset_util.h"
#include "game/frame/game_entry.h"
#include "game/gameplay/game_mgr.h"
#include "game/gameplay/player_control.h"
#include "game/progress/game_events.h"
#include "game/progress/player_service.h"
#include "game/ui/game_form.h"
#include "game/ui/ui_combo_coin_item.h"
#include "game/ui/ui_combo_item_common.h"
#include "game/ui/ui_combo_txt_item.h"
#include "game/ui/ui_extension.h"
#include "support/log_capture.h"

namespace e2e {
namespace {

using carvex::SceneObject;
using carvex::Vec2;
using carvex::Vec3;
using Kestrel::GameEntry;

GameForm& Hud() {
  auto* hud = dynamic_cast<GameForm*>(Kestrel::UI::UIExtension::GetUIForm(GameEntry::UI(), "Game/GameForm"));
  EXPECT_NE(hud, nullptr);
  return *hud;
}

void FireSlice(int comboNum, Vec3 at = Vec3(0.0f, -3.0f, 3.0f)) {
  GameEntry::Event()->Fire(nullptr, KS::SliceComboNumEventArgs::Create(comboNum, at));
}

SceneObject& Part(GameForm& hud, const char* path) {
  SceneObject* part = hud.GetObject().Find(path);
  EXPECT_NE(part, nullptr) << path;
  return *part;
}

std::string BadgeText(GameForm& hud, size_t i) { return hud.SliderSumTexts[i]->text; }
bool BadgeShown(GameForm& hud, size_t i) { return hud.SliderSumObjs[i]->ActiveSelf(); }
float Bar(GameForm& hud, size_t i) { return hud.SliderSums[i]->Value(); }

/// The blade effect shown on the knife (the index of the active effect object), or -1.
int BladeEffect() {
  const auto& effects = GameMgr::Instance()->_PlayerControl->EffectObjs;
  for (size_t i = 0; i < effects.size(); ++i)
    if (effects[i]->ActiveSelf()) return static_cast<int>(i);
  return -1;
}

/// The flying items alive under ComboTxtParent (the two inactive templates not counted).
template <typename Item>
std::vector<Item*> Flying(GameForm& hud) {
  std::vector<Item*> out;
  for (size_t i = 0; i < hud.ComboTxtParent->ChildCount(); ++i) {
    SceneObject* child = hud.ComboTxtParent->Child(i);
    if (child->ActiveSelf() && !child->IsDestroying())
      if (auto* item = child->GetComponent<Item>()) out.push_back(item);
  }
  return out;
}

/// The HUD's trace lines of one kind with a given "cause" (or any cause when empty).
std::vector<carvex::Json> Counter(const ContentRun& run, const std::string& cause = {}) {
  std::vector<carvex::Json> out;
  for (const carvex::Json& line : run.TraceOf("hud_counter"))
    if (cause.empty() || line["cause"] == cause) out.push_back(line);
  return out;
}

void PressKey(ContentRun& run, const char* key) {
  carvex::Input& input = run.GetApp().GetWorld().GetInput();
  input.Enqueue({.type = carvex::InputEventType::KeyDown, .key = key});
  input.Enqueue({.type = carvex::InputEventType::KeyUp, .key = key});
}

Vec2 CentreOf(GameForm& hud, const char* path) {
  return carvex::UIRect::Find(Part(hud, path))->ScreenBounds().Center();
}

TEST(Hud, TheCounterFillsTheBarsShowsTheBadgesAndPicksTheDrainAndTheBladeEffect) {
  ContentRun run({.tableTemplate = {}, .level = 1});
  ASSERT_TRUE(run.Ready());
  GameForm& hud = Hud();
  EXPECT_EQ(hud.GetObject().Find("TopBand/LevelNumBg/TxtLevel")->GetComponent<carvex::Text>()->text, "关卡:1");

  // The template has one bar; two more copies show how the bars share the counter.
  for (int i = 1; i < 3; ++i) {
    SceneObject* bar = carvex::Clone(*hud.SliderSums[0]->GetObject().Parent()->Find("Bar0"),
                                     hud.SliderSums[0]->GetObject().Parent());
    SceneObject* badge = carvex::Clone(*hud.SliderSumObjs[0], hud.SliderSumObjs[0]->Parent());
    hud.SliderSums.emplace_back(bar->GetComponent<carvex::Slider>());
    hud.SliderSumObjs.emplace_back(badge);
    hud.SliderSumTexts.emplace_back(badge->Find("Count")->GetComponent<carvex::Text>());
  }
  struct Case {
    int num;
    float bar0, bar1;
    int shownBadge;        ///< the one badge shown (with the count)
    bool maxEffect;
    float interval;
    int bladeEffect;
  };
  const Case cases[] = {
      {0, 0.0f, 0.0f, 0, false, 2.0f, 0},   {1, 0.03f, 0.0f, 0, false, 2.0f, 0},
      {10, 0.33f, 0.0f, 0, false, 2.0f, 0}, {11, 0.36f, 0.0f, 0, false, 1.0f, 1},
      {20, 0.66f, 0.0f, 0, false, 1.0f, 1}, {21, 0.7f, 0.0f, 0, false, 0.5f, 2},
      {24, 0.8f, 0.0f, 0, false, 0.5f, 2},  {25, 0.83f, 0.0f, 0, true, 0.5f, 2},
      {29, 0.96f, 0.0f, 0, true, 0.5f, 2},  {30, 1.0f, 0.0f, 1, true, 0.5f, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("counter " + std::to_string(c.num));
    hud.SliderNumSet(c.num);
    EXPECT_NEAR(Bar(hud, 0), c.bar0, 1e-6f);
    EXPECT_NEAR(Bar(hud, 1), c.bar1, 1e-6f);
    EXPECT_EQ(Bar(hud, 2), 0.0f);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(BadgeShown(hud, i), static_cast<int>(i) == c.shownBadge) << i;
    EXPECT_EQ(BadgeText(hud, static_cast<size_t>(c.shownBadge)), std::to_string(c.num));
    EXPECT_EQ(hud.SiderMaxEffectObj->ActiveSelf(), c.maxEffect);
    EXPECT_FLOAT_EQ(hud.InterTimeCutNum, c.interval);
    EXPECT_EQ(BladeEffect(), c.bladeEffect);
  }
  // Past what the bars hold, the last badge shows the count.
  hud.SliderNumSet(95);
  EXPECT_TRUE(BadgeShown(hud, 2));
  EXPECT_EQ(BadgeText(hud, 2), "95");
}

TEST(Hud, APerfectSliceAt29FillsTheBarAndFliesAYellowPlusTwo) {
  ContentRun run({.tableTemplate = {}, .level = 1});
  ASSERT_TRUE(run.Ready());
  GameForm& hud = Hud();
  hud.CutAddNum = 29;
  FireSlice(2);
  run.Step();
  EXPECT_EQ(hud.CutAddNum, 30);
  EXPECT_FLOAT_EQ(Bar(hud, 0), 1.0f);
  EXPECT_TRUE(hud.SiderMaxEffectObj->ActiveSelf());
  EXPECT_FLOAT_EQ(hud.InterTimeCutNum, 0.5f);
  EXPECT_EQ(BladeEffect(), 2);
  const auto texts = Flying<UIComboTxtItem>(hud);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->textShow->text, "+2");
  const carvex::Color yellow{1.0f, 0.92f, 0.016f, 1.0f};
  EXPECT_EQ(texts[0]->textShow->color, yellow);
  // Capped at 30; a "+1" keeps the template's white.
  FireSlice(1);
  run.Step();
  EXPECT_EQ(hud.CutAddNum, 30);
  const auto both = Flying<UIComboTxtItem>(hud);
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[1]->textShow->text, "+1");
  EXPECT_EQ(both[1]->textShow->color, carvex::Color::White());
  // Each grows from 0.4 to full size over 1 s (out-quad, the tween library's default) while its
  // alpha falls to 0.3 along in-cubic: the "+2", one frame old now, sampled up to its end.
  carvex::Text& plusTwo = *both[0]->textShow;
  int k = 1;
  for (int sample : {1, 25, 49}) {
    run.Step(sample - k);
    k = sample;
    const float t = 0.02f * static_cast<float>(k);
    EXPECT_NEAR(plusTwo.GetTransform().LocalScale().x, 0.4f + 0.6f * (1.0f - (1.0f - t) * (1.0f - t)), 1e-4f) << t;
    EXPECT_NEAR(plusTwo.color.a, 1.0f - 0.7f * t * t * t, 1e-4f) << t;
    EXPECT_EQ(plusTwo.color.g, yellow.g);
  }
  // Each goes a second after it came.
  EXPECT_EQ(Flying<UIComboTxtItem>(hud).size(), 2u);
  run.Step(3);
  EXPECT_TRUE(Flying<UIComboTxtItem>(hud).empty());
}

TEST(Hud, ACounterOfThreeDrainsOneStepBehindEveryTwoSeconds) {
  ContentRun run({.tableTemplate = {}, .level = 1});
  ASSERT_TRUE(run.Ready());
  GameForm& hud = Hud();
  hud.ActionTimeCutNum = 0.0f;
  FireSlice(3);
  run.Step(static_cast<int>(7.0 / ContentRun::kFrame));
  const auto slice = Counter(run, "slice");
  ASSERT_EQ(slice.size(), 1u);
  // The frame that handles the slice counts its own 0.02 s, so the clock started at the end of
  // the frame before it.
  const double t0 = slice[0]["time"].get<double>() - ContentRun::kFrame;
  const auto drains = Counter(run, "drain");
  ASSERT_EQ(drains.size(), 3u);
  const double at[] = {2.0, 4.0, 6.0};
  const int counters[] = {2, 1, 0};
  const float bars[] = {0.1f, 0.06f, 0.03f};  // 3, 2 and 1 cuts: the counter before the step
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(drains[i]["time"].get<double>() - t0, at[i], 1e-6);
    EXPECT_EQ(drains[i]["counter"], counters[i]);
    EXPECT_NEAR(drains[i]["bar"].get<float>(), bars[i], 1e-6f);
  }
  EXPECT_FLOAT_EQ(slice[0]["bar"].get<float>(), 0.1f);
  // A drained counter leaves the bars one step behind, at 1, until the next slice; the badge
  // says what the counter holds.
  EXPECT_EQ(hud.CutAddNum, 0);
  EXPECT_NEAR(Bar(hud, 0), 0.03f, 1e-6f);
  EXPECT_EQ(BadgeText(hud, 0), "0");
}

TEST(Hud, AfterAQuietSpellTheFirstCutDrainsAWholeIntervalLaterAndACounterAboveZeroKeepsItsClock) {
  ContentRun run({.tableTemplate = {}, .level = 1});
  ASSERT_TRUE(run.Ready());
  GameForm& hud = Hud();
  const int frames2s = static_cast<int>(std::lround(2.0 / ContentRun::kFrame));
  // Five quiet seconds at 0: the drain clock has long passed the interval.
  run.Step(static_cast<int>(5.0 / ContentRun::kFrame));
  ASSERT_EQ(hud.CutAddNum, 0);
  FireSlice(1);
  run.Step();
  EXPECT_EQ(hud.CutAddNum, 1) << "counted, not drained in the same frame";
  EXPECT_EQ(BadgeText(hud, 0), "1");
  // The clock starts with the slice's frame (which counts its own delta, as any frame does).
  run.Step(frames2s - 2);
  EXPECT_EQ(hud.CutAddNum, 1);
  EXPECT_TRUE(Counter(run, "drain").empty());
  run.Step();
  ASSERT_EQ(Counter(run, "drain").size(), 1u);
  EXPECT_EQ(hud.CutAddNum, 0);
  EXPECT_NEAR(Bar(hud, 0), 0.03f, 1e-6f);  // one step behind
  EXPECT_EQ(BadgeText(hud, 0), "0");

  // A rise from 0 again starts the clock again; a slice onto a counter above 0 does not.
  FireSlice(2);
  run.Step();
  const double started = Counter(run, "slice").back()["time"].get<double>() - ContentRun::kFrame;
  run.Step(frames2s / 2);
  FireSlice(1);
  run.Step(frames2s);
  const auto drains = Counter(run, "drain");
  ASSERT_EQ(drains.size(), 2u);
  EXPECT_NEAR(drains[1]["time"].get<double>() - started, 2.0, 1e-6);
  EXPECT_EQ(drains[1]["counter"], 2);
  EXPECT_EQ(BadgeText(hud, 0), std::to_string(hud.CutAddNum));
}

TEST(Hud, TheFinishCountOffStepsEvery30MsAndEndsAtMinusOne) {
  ContentRun run({.tableTemplate = {}, .level = 1}, 0.01);
  ASSERT_TRUE(run.Ready());
  GameForm& hud = Hud();
  hud.CutAddNum = 5;
  const size_t before = Counter(run).size();
  hud.StartRoutine(hud.IECutOffSliderNum(0.03f));
  run.Step(30);
  const auto steps = Counter(run, "cut_off");
  ASSERT_EQ(Counter(run).size() - before, 6u);
  ASSERT_EQ(steps.size(), 6u);
  const double t0 = steps[0]["time"];
  for (size_t i = 0; i < steps.size(); ++i) {
    EXPECT_NEAR(steps[i]["time"].get<double>() - t0, 0.03 * static_cast<double>(i), 1e-6);
    EXPECT_EQ(steps[i]["counter"], 4 - static_cast<int>(i));
    EXPECT_NEAR(steps[i]["bar"].get<float>(), (5 - static_cast<int>(i)) * 100 / 30 * 0.01f, 1e-6f);
  }
  EXPECT_EQ(hud.CutAddNum, -1);
}

TEST(Hud, OnTheFinishTableASliceFliesACoinAndLeavesTheCounter) {
  ContentRun run({.tableTemplate = {}, .level = 1});
  ASSERT_TRUE(run.Ready());
  GameForm& hud = Hud();
  hud.CutAddNum = 4;
  PlayerService& service = PlayerService::Instance();
  service.SetIsFinishKnifeTargetAddNum(true);
  const int coins = service.FinshTableGetCoinNum();
  FireSlice(1);
  run.Step();
  EXPECT_EQ(service.FinshTableGetCoinNum(), coins + 1);
  EXPECT_EQ(hud.CutAddNum, 4);
  EXPECT_TRUE(Flying<UIComboTxtItem>(hud).empty());
  ASSERT_EQ(Flying<UIComboCoinItem>(hud).size(), 1u);
  // The counter does not drain while the finish runs.
  run.Step(static_cast<int>(3.0 / ContentRun::kFrame));
  EXPECT_EQ(hud.CutAddNum, 4);
  EXPECT_TRUE(Flying<UIComboCoinItem>(hud).empty());  // gone after its second
  service.SetIsFinishKnifeTargetAddNum(false);
}

/// Screen pixels per canvas unit of the flying items' parent, up the screen.
float PixelsPerUnit(const carvex::UIRect& rect) {
  const carvex::UIRect& parent = *rect.ParentRect();
  return parent.LocalToScreenPoint(Vec2(0.0f, 1.0f)).y - parent.LocalToScreenPoint(Vec2(0.0f)).y;
}

TEST(Hud, FlyingItemsLandOnTheirWorldPointAtEveryWindowSize) {
  ContentRun run({.tableTemplate = {}, .level = 1});
  ASSERT_TRUE(run.Ready());
  GameForm& hud = Hud();
  carvex::Input& input = run.GetApp().GetWorld().GetInput();
  carvex::Camera& camera = *Kestrel::UI::SceneCameraForHud();
  const Vec3 world(0.0f, -3.0f, 6.0f);
  // `slot` steps above the point: the coin starts together with the text, so it stands on top.
  auto landsOn = [&](const carvex::UIRect& rect, int slot) {
    const Vec3 want = camera.WorldToScreenPoint(world);
    const Vec2 got = rect.LocalToScreenPoint(Vec2(0.0f));  // the rect's pivot
    EXPECT_NEAR(got.x, want.x, 0.5f);
    EXPECT_NEAR(got.y, want.y + static_cast<float>(slot) * Kestrel::UI::kFlyStackStep * PixelsPerUnit(rect), 0.5f);
  };
  for (const Vec2 size : {Vec2(540, 960), Vec2(1080, 1920), Vec2(1920, 1080)}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(size.x)) + "x" + std::to_string(static_cast<int>(size.y)));
    input.SetScreenSize(size);
    run.Step();
    hud.ShowComboTxtFly(1, world);
    hud.ShowCoinFly(world);
    run.Step();
    const auto text = Flying<UIComboTxtItem>(hud).back();
    const auto coin = Flying<UIComboCoinItem>(hud).back();
    landsOn(*text->_rectTransform, 0);
    landsOn(*coin->_rectTransform, 1);
    // The window changes size while they fly: they follow at the next frame.
    input.SetScreenSize(Vec2(size.y, size.x));
    run.Step();
    landsOn(*text->_rectTransform, 0);
    landsOn(*coin->_rectTransform, 1);
    input.SetScreenSize(size);
    run.Step(static_cast<int>(1.0 / ContentRun::kFrame) + 1);
  }
}

// A double cut's two "+1"s, and a "+1" with a "+2" a moment later, stand apart for their whole
// flight; a cut low on the screen keeps its text and coin out of the bottom tenth; a text a
// second later starts on its point again.
TEST(Hud, ItemsStartedTogetherStandApartAndNoneGoesIntoTheBottomTenth) {
  ContentRun run({.tableTemplate = {}, .level = 1});
  ASSERT_TRUE(run.Ready());
  GameForm& hud = Hud();
  carvex::Input& input = run.GetApp().GetWorld().GetInput();
  carvex::Camera& camera = *Kestrel::UI::SceneCameraForHud();
  const Vec3 cut(0.0f, -3.0f, 6.0f);
  const float fontSize = hud.Pre_ComboTxt->GetComponent<UIComboTxtItem>()->textShow->fontSize;

  // Every frame of a flight: each pair of texts is at least a full-size line apart.
  auto flyApart = [&](int secondNum, int framesBetween) {
    hud.ShowComboTxtFly(1, cut);
    run.Step(framesBetween);
    hud.ShowComboTxtFly(secondNum, cut);
    const int bothAlive = static_cast<int>(UIComboTxtItem::kLife / ContentRun::kFrame) - framesBetween - 1;
    for (int frame = 0; frame < bothAlive; ++frame) {
      run.Step();
      const auto texts = Flying<UIComboTxtItem>(hud);
      ASSERT_EQ(texts.size(), 2u) << frame;
      const float gap = std::abs(texts[0]->_rectTransform->LocalToScreenPoint(Vec2(0.0f)).y -
                                 texts[1]->_rectTransform->LocalToScreenPoint(Vec2(0.0f)).y);
      EXPECT_GE(gap, fontSize * PixelsPerUnit(*texts[0]->_rectTransform)) << frame;
    }
    run.Step(60);
    EXPECT_TRUE(Flying<UIComboTxtItem>(hud).empty());
  };
  flyApart(1, 0);
  flyApart(2, 12);

  // A world point that the camera shows in the bottom 4 % of the screen.
  for (const Vec2 size : {Vec2(540, 960), Vec2(1920, 1080)}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(size.x)) + "x" + std::to_string(static_cast<int>(size.y)));
    input.SetScreenSize(size);
    run.Step();
    Vec3 low = cut;
    while (camera.WorldToScreenPoint(low).y > 0.04f * size.y && low.y > -40.0f) low.y -= 0.05f;
    ASSERT_GT(camera.WorldToScreenPoint(low).z, 0.0f);
    hud.ShowComboTxtFly(1, low);
    hud.ShowCoinFly(low);
    for (int frame = 0; frame < static_cast<int>(UIComboTxtItem::kLife / ContentRun::kFrame) - 1; ++frame) {
      run.Step();
      const carvex::UIRect* rects[] = {Flying<UIComboTxtItem>(hud).back()->_rectTransform.Get(),
                                       Flying<UIComboCoinItem>(hud).back()->_rectTransform.Get()};
      for (const carvex::UIRect* rect : rects) {
        const float bottom = rect->LocalToScreenPoint(Vec2(0.0f)).y -
                             rect->pivot.y * rect->LocalRect().size.y * PixelsPerUnit(*rect);
        EXPECT_GE(bottom, 0.1f * size.y - 0.5f) << frame;
      }
    }
    run.Step(60);
  }

  hud.ShowComboTxtFly(1, cut);
  run.Step();
  EXPECT_EQ(Flying<UIComboTxtItem>(hud).back()->StackSlot, 0);
}

TEST(Hud, TheHostsLayoutLetterPlacesTheShopButtonAndTheLevelBadge) {
  struct Case {
    const char* uiType;
    const char* skinAt;
    const char* levelAt;
    float scale;
  };
  const Case cases[] = {{"A", "BtnSkinInitPos", "LevelInitPos", 1.0f},
                        {"B", "BtnSkinChangePos", "LevelInitPos", 1.0f},
                        {"C", "BtnSkinChangePos", "LevelChangePos", 1.5f},
                        {"", "BtnSkinChangePos", "LevelChangePos", 1.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("answer '") + c.uiType + "'");
    ContentRun run({.tableTemplate = {}, .level = 1});
    ASSERT_TRUE(run.Ready());
    // The HUD asks when it opens: open it again with the host's new answer.
    run.GetApp().OwnDesktopHost()->Settings().uiType = c.uiType;
    GameForm& hud = Hud();
    Kestrel::UI::UIExtension::CloseUIForm(GameEntry::UI(), &hud);
    run.Step();
    Kestrel::UI::UIExtension::OpenUI(GameEntry::UI(), "Game/GameForm", "Middle", false, false);
    run.Step(3);
    GameForm& again = Hud();
    ASSERT_EQ(&again, &hud);  // the kept form object, opened again
    const auto& markers = *again.GetObject().Find("Markers");
    EXPECT_EQ(again.ButtonSkinForm->anchoredPosition,
              carvex::UIRect::Find(*markers.Find(c.skinAt))->anchoredPosition);
    EXPECT_EQ(again.LevelNumBg->anchoredPosition, carvex::UIRect::Find(*markers.Find(c.levelAt))->anchoredPosition);
    EXPECT_EQ(again.LevelNumBg->GetTransform().LocalScale(), Vec3(c.scale));
  }
}

TEST(Hud, JumpAreaTapsAndKeysJumpButtonTapsDoNot) {
  ContentRun run({.tableTemplate = {}, .level = 1});
  ASSERT_TRUE(run.Ready());
  GameForm& hud = Hud();
  const std::string coinForm = Kestrel::Utils::AssetUtil::GetUIFormAsset("Game/CoinForm");
  auto coinFormEvents = [&](const char* event) {
    int n = 0;
    for (const auto& line : run.TraceOf("form"))
      if (line["form"] == coinForm && line["event"] == event) ++n;
    return n;
  };
  run.Step(3);  // the coin counter the HUD asked for when it opened loads meanwhile
  EXPECT_TRUE(GameEntry::UI()->HasUIForm(coinForm));
  EXPECT_TRUE(hud.ObjHide->ActiveSelf());
  EXPECT_FALSE(hud.BtnRestart->GetObject().ActiveSelf());

  // Three taps on the jump area, with cuts counted in between: three jumps, one look change.
  PlayerService& service = PlayerService::Instance();
  for (int i = 0; i < 3; ++i) {
    service.SetTempCutNumAdd(5);
    run.Tap();
    run.Step();
    EXPECT_EQ(service.TempCutNumAdd(), 0);
    run.Step(20);
  }
  EXPECT_EQ(run.TraceOf("jump").size(), 3u);
  EXPECT_FALSE(hud.ObjHide->ActiveSelf());
  EXPECT_TRUE(hud.ObjShow->ActiveSelf());
  EXPECT_TRUE(hud.BtnRestart->GetObject().ActiveSelf());
  EXPECT_FALSE(GameEntry::UI()->HasUIForm(coinForm));
  EXPECT_EQ(coinFormEvents("close"), 1);
  EXPECT_EQ(coinFormEvents("open"), 1);

  // The settings gear opens its form and jumps nothing; while it is open nothing jumps.
  run.GetApp().GetWorld().GetInput().EnqueueTap(CentreOf(hud, "TopBand/SettingButton"));
  run.Step(3);
  EXPECT_TRUE(GameEntry::UI()->HasUIForm(Kestrel::Utils::AssetUtil::GetUIFormAsset("Game/SettingForm")));
  EXPECT_EQ(run.TraceOf("jump").size(), 3u);
  run.Tap();
  PressKey(run, "Space");
  run.Step(3);
  EXPECT_EQ(run.TraceOf("jump").size(), 3u);
  bool tappedGear = false;
  for (const auto& line : run.TraceOf("tap"))
    if (line["to"] == "button" && line["button"] == "SettingButton") tappedGear = true;
  EXPECT_TRUE(tappedGear);

  // Closed again, each key taps once.
  auto* settings = Kestrel::UI::UIExtension::GetUIForm(GameEntry::UI(), "Game/SettingForm");
  ASSERT_NE(settings, nullptr);
  settings->Close(true);
  run.Step();
  for (const char* key : GameForm::kJumpKeys) {
    PressKey(run, key);
    run.Step(20);
  }
  EXPECT_EQ(run.TraceOf("jump").size(), 3u + std::size(GameForm::kJumpKeys));
}

TEST(Hud, ATapWhileTheCoinCounterStillLoadsLeavesItClosedInPlay) {
  ContentRun run({.tableTemplate = {}, .level = 1});
  ASSERT_TRUE(run.Ready());
  const std::string coinForm = Kestrel::Utils::AssetUtil::GetUIFormAsset("Game/CoinForm");
  ASSERT_TRUE(GameEntry::UI()->IsLoadingUIForm(coinForm)) << "the counter is expected to be still loading";
  run.Tap();  // the very first frame of the HUD: the playing look asks the loading counter to go
  run.Step(10);
  EXPECT_EQ(run.TraceOf("jump").size(), 1u);
  EXPECT_FALSE(Hud().ObjHide->ActiveSelf());
  EXPECT_FALSE(GameEntry::UI()->HasUIForm(coinForm));
  EXPECT_FALSE(GameEntry::UI()->IsLoadingUIForm(coinForm));
}

TEST(Hud, TheStartEventBringsBackThePreJumpLookAndTheLevelUpEventTheLevel) {
  carvex::testing::LogCapture log;
  ContentRun run({.tableTemplate = {}, .level = 1});
  ASSERT_TRUE(run.Ready());
  GameForm& hud = Hud();
  run.Tap();
  run.Step(2);
  hud.CutAddNum = 12;
  hud.SliderNumSet(12);
  GameEntry::Event()->Fire(nullptr, KS::StartCarvexGameEventArgs::Create({}));
  run.Step();
  EXPECT_TRUE(log.Contains("收到开始游戏事件："));
  EXPECT_TRUE(hud.ObjHide->ActiveSelf());
  EXPECT_FALSE(hud.BtnRestart->GetObject().ActiveSelf());
  EXPECT_EQ(hud.CutAddNum, 0);
  EXPECT_EQ(BadgeText(hud, 0), "0");
  run.Step(3);
  EXPECT_TRUE(GameEntry::UI()->HasUIForm(Kestrel::Utils::AssetUtil::GetUIFormAsset("Game/CoinForm")));

  PlayerService::Instance().UserData().SetCurrentLevel(7);
  GameEntry::Event()->Fire(nullptr, KS::MapLevelUpEventArgs::Create({}));
  run.Step();
  EXPECT_TRUE(log.Contains("收到关卡升级事件：7"));
  EXPECT_EQ(hud.TxtLevel->text, "关卡:7");
}

}  // namespace
}  // namespace e2e
