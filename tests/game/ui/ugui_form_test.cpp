// The game's form base and UI helpers in a stepped world: drawing orders from group depth, depth
// in group and the template's sorting order; fades in and out and how Close restarts or skips
// them; OpenUI's single- and multi-instance rules; lookups; sprites from textures and sprites.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/audio/null_audio_device.h"
#include "engine/core/paths.h"
#include "engine/scene/world.h"
#include "engine/serial/component_types.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/slider.h"
#include "engine/ui/sprite.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_types.h"
#include "framework/registry/component_registry.h"
#include "framework/resource/resource_manager.h"
#include "framework/sound/sound_manager.h"
#include "framework/ui/form_manager.h"
#include "framework/ui/form_types.h"
#include "game/frame/asset_util.h"
#include "game/frame/game_entry.h"
#include "game/ui/game_ui_types.h"
#include "game/ui/ugui_form.h"
#include "game/ui/ugui_group_helper.h"
#include "game/ui/ui_extension.h"
#include "support/log_capture.h"

namespace Kestrel::UI {
namespace {

using carvex::Canvas;
using carvex::CanvasGroup;
using carvex::FormManager;
using carvex::SceneObject;
using carvex::Sprite;
using carvex::Str;

constexpr double kFrame = 1.0 / 60.0;
// A name here is relative to the form folder; AssetUtil::GetUIFormAsset turns it into the
// template's asset path.
constexpr const char* kPanel = "Test/Panel";    // single-instance form, as "Game/SettingForm"
constexpr const char* kBubble = "Test/Bubble";  // multi-instance form, as "Game/EvaluateForm"
constexpr const char* kCoinTexture = "Assets/Project/Textures/UI/Coin.png";

// A game form that counts its closes.
class TestForm : public UGuiForm {
 public:
  // A count rather than a flag, so that a form closed twice is told apart from one closed once.
  int closes = 0;

 protected:
  void OnClose(bool isShutdown, const std::any& userData) override {
    UGuiForm::OnClose(isShutdown, userData);
    ++closes;
  }
};

// Gives each test its own temporary asset folder and a fresh world with the sound, resource and
// form managers in it. The asset root and GameEntry are shared by the whole process, so SetUp and
// TearDown must stay in step.
struct UIFixture : ::testing::Test {
  std::string root = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "carvex-ugui-XXXXXX").string();
    return std::string(mkdtemp(pattern.data()));
  }();
  // Read while the fixture is constructed, before SetUp moves the root; it is both the source of
  // the copied texture and the value TearDown restores.
  std::string previousRoot = carvex::Paths::AssetRoot();
  std::unique_ptr<carvex::World> world;
  carvex::ResourceManager* resources = nullptr;
  carvex::SoundManager* sound = nullptr;
  FormManager* ui = nullptr;

  void SetUp() override {
    carvex::ComponentTypes& types = carvex::ComponentTypes::Default();
    carvex::RegisterUITypes(types);
    carvex::RegisterFormTypes(types);
    RegisterGameUITypes(types);
    // The templates below name "TestForm" as a component type, so the type is registered before
    // one of them is loaded.
    types.Register<TestForm>("TestForm");

    // The real texture, copied beside the test's own templates.
    const std::filesystem::path texture = std::filesystem::path(root) / kCoinTexture;
    std::filesystem::create_directories(texture.parent_path());
    std::filesystem::copy_file(std::filesystem::path(previousRoot) / kCoinTexture, texture);
    // The root moves only after the texture is copied; from here on asset paths resolve inside the
    // temporary folder.
    carvex::Paths::SetAssetRoot(root);
    // The form canvas sorts at 5 in the template; a nested canvas 3 above it.
    for (const char* name : {kPanel, kBubble})
      Write(Utils::AssetUtil::GetUIFormAsset(name), R"({"components": [
          {"type": "Canvas", "sortingOrder": 5}, {"type": "TestForm"}],
        "children": [{"name": "Nested", "components": [{"type": "Canvas", "sortingOrder": 8,
                                                        "overrideSorting": true}]}]})");

    world = std::make_unique<carvex::World>();
    carvex::ComponentRegistry::Of(*world);
    // The test's asset folder holds no sounds: the device plays any path it is given.
    world->AddSystem<carvex::AudioSystem>(std::make_unique<carvex::NullAudioDevice>(
        carvex::NullAudioDevice::Options{.requireFiles = false}));
    sound = &world->CreateObject("Sound").AddComponent<carvex::SoundManager>();
    resources = &world->CreateObject("Resource").AddComponent<carvex::ResourceManager>();
    // The group helper is chosen by its type name; the drawing order test checks that the groups
    // really got this class.
    ui = &world->CreateObject("UI").AddComponent<FormManager>(FormManager::DefaultGroups(), "UGuiGroupHelper");
    world->CreateObject("UICamera", &world->CreateObject("Camera"));
    // Open reads the form manager through GameEntry::UI(), so the managers exist before this
    // object and a frame runs after it.
    world->CreateObject("GameEntry").AddComponent<GameEntry>();
    Step();  // GameEntry fills its members on its first frame
  }
  // GameEntry is cleared while the world still exists, so it is not left referring to destroyed
  // managers. The folder goes last, and the error_code overload keeps a failed removal from
  // throwing.
  void TearDown() override {
    GameEntry::Clear();
    world.reset();
    carvex::Paths::SetAssetRoot(previousRoot);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  void Write(const std::string& assetPath, const std::string& content) {
    const std::filesystem::path file = std::filesystem::path(root) / assetPath;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world->Step(kFrame);
  }
  /// Frames for `seconds` of game time at 60 frames a second.
  static int Frames(double seconds) { return static_cast<int>(seconds * 60.0 + 0.5); }

  /// Opens a form through OpenUI and steps until it is open.
  TestForm& Open(const char* name, const char* group, bool multi = false) {
    const std::optional<int> serialId = UIExtension::OpenUI(GameEntry::UI(), name, group, multi, false, {});
    EXPECT_TRUE(serialId.has_value()) << name;
    // OpenUI only starts the load and returns a serial id; the form can be looked up by that id
    // after the next frame.
    Step();
    carvex::Form* form = serialId ? ui->GetUIForm(*serialId) : nullptr;
    EXPECT_NE(form, nullptr) << name;
    return static_cast<TestForm&>(*form->Logic());
  }
  // The template lists no CanvasGroup, so the one read here exists only because the form's setup
  // provides it.
  static float Alpha(const UGuiForm& form) { return form.GetComponent<CanvasGroup>()->alpha; }
  static Canvas& NestedCanvas(const UGuiForm& form) {
    return *form.GetObject().Find("Nested")->GetComponent<Canvas>();
  }
};

TEST_F(UIFixture, DrawingOrderIsGroupDepthPlusHundredTimesDepthInGroupPlusTheTemplatesOrder) {
  TestForm& panel = Open(kPanel, "Popup");
  // The template's own order is kept apart from the computed one, so that recomputing the depth
  // starts from 5 again and does not pile up.
  EXPECT_EQ(panel.OriginalDepth(), 5);
  EXPECT_EQ(panel.Depth(), 107) << "2 + 100 x 1 + 5";
  // The nested canvas is 3 above the form canvas in the template, 8 against 5, so it lands at 107
  // + 3 = 110.
  EXPECT_EQ(NestedCanvas(panel).sortingOrder, 110) << "nested canvases keep their offset";
  EXPECT_TRUE(panel.GetComponent<Canvas>()->overrideSorting);

  TestForm& bubble = Open(kBubble, "Popup");
  // As the second form in Popup it gets 2 + 100 x 2 + 5 = 207.
  EXPECT_EQ(bubble.Depth(), 207);
  EXPECT_EQ(panel.Depth(), 107) << "a form whose place stays keeps its order";
  // Refocusing brings the panel to the front, so the two forms trade places: the panel goes from
  // 107 to 207, the bubble from 207 to 107.
  ASSERT_TRUE(ui->RefocusUIForm(*panel.GetForm()));
  EXPECT_EQ(panel.Depth(), 207) << "depth in group 2";
  // The nested canvas moves by the same 100 as its form, from 110 to 210, and keeps its offset of
  // 3.
  EXPECT_EQ(NestedCanvas(panel).sortingOrder, 210);
  EXPECT_EQ(bubble.Depth(), 107);

  // The group helper sorts the group's canvas by the group's depth; the form fills its group.
  const Canvas* groupCanvas = ui->GetUIGroup("Popup")->Root()->GetComponent<Canvas>();
  ASSERT_NE(groupCanvas, nullptr);
  EXPECT_TRUE(groupCanvas->overrideSorting);
  // Popup's group depth is 2, the same 2 that starts the sums above.
  EXPECT_EQ(groupCanvas->sortingOrder, 2);
  EXPECT_NE(dynamic_cast<UGuiGroupHelper*>(ui->GetUIGroup("Popup")->Helper()), nullptr);
  const carvex::UIRect* rect = carvex::UIRect::Find(panel.GetObject());
  // Anchors in opposite corners with a zero sizeDelta stretch the form over its whole parent,
  // whatever the size of that parent.
  EXPECT_EQ(rect->anchorMin, carvex::Vec2(0.0f, 0.0f));
  EXPECT_EQ(rect->anchorMax, carvex::Vec2(1.0f, 1.0f));
  EXPECT_EQ(rect->sizeDelta, carvex::Vec2(0.0f, 0.0f));
}

TEST_F(UIFixture, OpeningFadesInOverPointThreeSeconds) {
  TestForm& panel = Open(kPanel, "Middle");
  // Open has already stepped the world, so the fade has begun; one frame of 1/60 s is about 0.06
  // of a 0.3 s fade.
  const float first = Alpha(panel);
  EXPECT_GT(first, 0.0f);
  EXPECT_LT(first, 0.2f);
  // Six more frames are a third of the fade; with the share already run in Open the alpha is near
  // 0.4, and the tolerance covers a frame either way.
  Step(Frames(0.1));
  EXPECT_NEAR(Alpha(panel), 0.4f, 0.1f);
  // Twelve more frames make at least 18 in all, the full 0.3 s, and the end value has to be
  // reached exactly.
  Step(Frames(0.2));
  EXPECT_FLOAT_EQ(Alpha(panel), 1.0f);
}

TEST_F(UIFixture, CloseTwiceWithinTheFadeRestartsItAndClosesOnceAfterTheSecondCall) {
  TestForm& panel = Open(kPanel, "Middle");
  // Half a second lets the fade-in finish, so the fade-out below starts from an alpha of 1.
  Step(Frames(0.5));
  panel.Close();
  Step(Frames(0.1));
  // Six of 18 frames into the fade-out, the alpha is roughly two thirds.
  const float reached = Alpha(panel);
  EXPECT_LT(reached, 1.0f);
  EXPECT_GT(reached, 0.0f);
  panel.Close();  // restarts from the alpha reached
  Step();
  EXPECT_LT(Alpha(panel), reached);
  // One frame takes about 1/18 off the alpha reached, so it stays well above the 0.8 bound. A
  // restart that jumped to another value would fall outside these two limits.
  EXPECT_GT(Alpha(panel), reached * 0.8f) << "a fresh 0.3 s fade from where the first one was";
  // Runs 15 frames, 16 with the one above, which is just short of the second fade's 18. The first
  // fade would have ended by now, after 6 + 16 = 22 frames, so a form that is still open shows
  // that the first fade was stopped.
  Step(Frames(0.3) - 3);
  EXPECT_TRUE(UIExtension::HasUIForm(ui, kPanel)) << "still open while it fades out";
  EXPECT_EQ(panel.closes, 0);
  // Brings the second fade to 19 frames, one more than the 18 it needs.
  Step(3);
  EXPECT_FALSE(UIExtension::HasUIForm(ui, kPanel)) << "closed 0.3 s after the second call";
  EXPECT_EQ(panel.closes, 1);
  // Closing deactivates the form's object, and the panel reference is still read after it to see
  // the counter.
  EXPECT_FALSE(panel.GetObject().ActiveSelf());
  // Waits longer than a whole fade, so that a leftover routine would have time to close the form
  // again.
  Step(Frames(0.5));
  EXPECT_EQ(panel.closes, 1);
}

TEST_F(UIFixture, CloseDuringTheFadeInFadesOutFromThePartialAlpha) {
  TestForm& panel = Open(kPanel, "Middle");
  Step(Frames(0.1));
  const float partial = Alpha(panel);
  // These bounds make sure the close really lands in the middle of the fade-in.
  ASSERT_GT(partial, 0.2f);
  ASSERT_LT(partial, 0.6f);
  panel.Close();
  // The count covers the whole world, so it holds only while nothing else in this test starts a
  // routine.
  EXPECT_EQ(world->Routines().RunningCount(), 1u) << "the fade-in is cut off; only the fade-out runs";
  float last = partial;
  // Sixteen frames, two short of the full fade, so the alpha still has room to fall in each of
  // them. A fade-in still running would push it up and break the strict decrease.
  for (int i = 0; i < Frames(0.3) - 2; ++i) {
    Step();
    EXPECT_LT(Alpha(panel), last) << "the fade-in does not resume, frame " << i;
    last = Alpha(panel);
  }
  // Sixteen frames and these three pass the 18 of the fade, after which the form closes once.
  Step(3);
  EXPECT_EQ(panel.closes, 1);
}

TEST_F(UIFixture, CloseIgnoringTheFadeDuringAFadeOutClosesAtOnceAndTheFadeNeverClosesAgain) {
  TestForm& panel = Open(kPanel, "Middle");
  Step(Frames(0.5));
  panel.Close();
  Step(Frames(0.1));
  carvex::testing::LogCapture log;
  // With true the fade is skipped and the form is gone when the call returns; no frame runs before
  // the checks.
  panel.Close(true);
  EXPECT_FALSE(UIExtension::HasUIForm(ui, kPanel));
  EXPECT_EQ(panel.closes, 1);
  // Gives the interrupted fade-out more than its remaining 0.2 s, so a routine that survived would
  // ask for a second close.
  Step(Frames(0.5));
  EXPECT_EQ(panel.closes, 1);
  EXPECT_FALSE(log.Contains("cannot close")) << "the stopped fade-out never asks again";
}

TEST_F(UIFixture, FadeToAlphaWithoutDurationSetsTheAlphaAtOnce) {
  SceneObject& object = world->CreateObject("Group");
  CanvasGroup& group = object.AddComponent<CanvasGroup>();
  group.alpha = 1.0f;
  // The routine is done as soon as it is created, without StartRoutine or a frame. Callers with a
  // zero duration can rely on the alpha right away.
  carvex::Routine r = UIExtension::FadeToAlpha(group, 0.25f, 0.0f);
  EXPECT_TRUE(r.Done());
  EXPECT_FLOAT_EQ(group.alpha, 0.25f);

  // SmoothValue is the same routine on a slider: one step per frame, the end value exact.
  carvex::Slider& slider = object.AddComponent<carvex::Slider>();
  TestForm& owner = Open(kPanel, "Middle");
  // The routine has to be owned by something that steps it; here that is the open form, although
  // the slider belongs to another object.
  owner.StartRoutine(UIExtension::SmoothValue(slider, 1.0f, 0.5f));
  // The first step is taken at the start and not a frame later: 1/60 s of 0.5 s is 1/30 of the way
  // from 0 to 1.
  EXPECT_NEAR(slider.Value(), 1.0f / 30.0f, 1e-4f);
  // Half a second is 30 frames; the extra one leaves room for rounding in the summed frame times.
  Step(Frames(0.5) + 1);
  EXPECT_FLOAT_EQ(slider.Value(), 1.0f);
}

TEST_F(UIFixture, FadeToAlphaStaysBetweenItsEndsAndInsideZeroToOne) {
  SceneObject& object = world->CreateObject("Group");
  CanvasGroup& group = object.AddComponent<CanvasGroup>();
  TestForm& owner = Open(kPanel, "Middle");
  // A long frame (the frame time is capped at 1/3 s) overshoots a 0.3 s fade: 0.4 of a fade to
  // 0.5 is past its end, yet the alpha stops at 0.5 and does not fall below it.
  group.alpha = 1.0f;
  // The fade goes down to 0.5 rather than 0, so that an overshoot would show and not be hidden by
  // the lower limit of 0.
  owner.StartRoutine(UIExtension::FadeToAlpha(group, 0.5f, 0.3f));
  Step();
  const float reached = group.alpha;
  // This frame alone is longer than the 0.3 s fade, so it passes the end wherever the fade stood
  // before.
  world->Step(1.0 / 3.0);
  EXPECT_FLOAT_EQ(group.alpha, 0.5f) << "from " << reached;
  // Out of range at the start (set by hand): the fade still draws inside [0, 1].
  Step();  // back to frames of 1/60 s
  group.alpha = 3.0f;
  owner.StartRoutine(UIExtension::FadeToAlpha(group, 0.0f, 0.3f));
  // Checked before a frame has run: the start value of 3 must already be pulled into range by the
  // first step of the routine.
  EXPECT_LE(group.alpha, 1.0f);
  Step();
  EXPECT_LE(group.alpha, 1.0f);
  Step(Frames(0.3));
  EXPECT_FLOAT_EQ(group.alpha, 0.0f);
}

TEST_F(UIFixture, AResumedFormFadesInAgainFromZero) {
  TestForm& panel = Open(kPanel, "Middle");
  Step(Frames(0.5));
  // The alpha must be full first, so that a low value later can only come from a new fade and not
  // from the first one still running.
  ASSERT_FLOAT_EQ(Alpha(panel), 1.0f);
  // A form opened over it with pausing pauses it; closing that one resumes it.
  const std::optional<int> cover = UIExtension::OpenUI(ui, kBubble, "Middle", true, true, {});
  ASSERT_TRUE(cover.has_value());
  Step();
  EXPECT_FALSE(panel.GetObject().ActiveSelf()) << "paused";
  // Closes through the manager and not through the form's Close, so there is no fade-out to wait
  // for and the panel is back after one frame.
  ui->CloseUIForm(*cover);
  Step();
  ASSERT_TRUE(panel.GetObject().ActiveSelf()) << "resumed";
  EXPECT_GT(Alpha(panel), 0.0f);
  EXPECT_LT(Alpha(panel), 0.2f) << "the fade-in starts again from 0";
  // From here the times match the opening fade: about 0.4 after a third of it, then exactly 1 at
  // the end.
  Step(Frames(0.1));
  EXPECT_NEAR(Alpha(panel), 0.4f, 0.1f);
  Step(Frames(0.2));
  EXPECT_FLOAT_EQ(Alpha(panel), 1.0f);
}

TEST_F(UIFixture, PlayUISoundPlaysAnInterfaceSound) {
  TestForm& panel = Open(kPanel, "Middle");
  // Callers pass a bare name; the folder and the .wav ending are added on the way to the sound
  // manager.
  panel.PlayUISound("Click");
  const carvex::SoundGroup* group = sound->GetSoundGroup("UISound");
  ASSERT_NE(group, nullptr);
  std::vector<std::string> playing;
  // Collects the paths of the busy agents only, so the comparison below also fails if the sound
  // was started twice.
  for (int i = 0; i < group->AgentCount(); ++i)
    if (!group->Agent(i).IsFree()) {
      playing.push_back(group->Agent(i).AssetPath());
      EXPECT_FALSE(group->Agent(i).Params().loop);
    }
  EXPECT_EQ(playing, std::vector<std::string>{"Assets/Project/Audio/UISounds/Click.wav"});
}

TEST_F(UIFixture, OpenUIRefusesASecondSingleInstanceWhileOpenLoadingOrFadingOutButMultiInstanceAlwaysOpens) {
  const std::optional<int> first = UIExtension::OpenUI(ui, kPanel, "Middle", false, false, {});
  ASSERT_TRUE(first.has_value());
  // No frame has run since the first call, so the form exists only as a pending load, and that is
  // already enough to refuse a second one.
  EXPECT_FALSE(UIExtension::OpenUI(ui, kPanel, "Middle", false, false, {}).has_value()) << "loading";
  Step();
  // Asks for another group than the one the form is in: the single-instance rule holds across
  // groups.
  EXPECT_FALSE(UIExtension::OpenUI(ui, kPanel, "Popup", false, false, {}).has_value()) << "open";
  UIExtension::GetUIForm(ui, kPanel)->Close();
  // Six of the 18 fade-out frames; the form still counts as open until the fade ends.
  Step(Frames(0.1));
  EXPECT_FALSE(UIExtension::OpenUI(ui, kPanel, "Middle", false, false, {}).has_value()) << "fading out";
  // With the six before, 24 frames have passed and the close is done, so the name is free again.
  Step(Frames(0.3));
  EXPECT_TRUE(UIExtension::OpenUI(ui, kPanel, "Middle", false, false, {}).has_value()) << "closed";

  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(UIExtension::OpenUI(ui, kBubble, "Popup", true, false, {}).has_value());
  // One frame is enough to finish all three loads that were started together.
  Step();
  std::vector<carvex::Form*> bubbles;
  ui->GetUIForms(Utils::AssetUtil::GetUIFormAsset(kBubble), bubbles);
  EXPECT_EQ(bubbles.size(), 3u);
}

TEST_F(UIFixture, GetUIFormLooksInTheNamedGroupOrInAllAndOpenPopupUsesThePopupGroup) {
  TestForm& panel = Open(kPanel, "Middle");
  EXPECT_EQ(UIExtension::GetUIForm(ui, kPanel), &panel);
  EXPECT_EQ(UIExtension::GetUIForm(ui, kPanel, "Middle"), &panel);
  EXPECT_EQ(UIExtension::GetUIForm(ui, kPanel, "Popup"), nullptr);
  // An unknown group gives null, just like a known group without the form, so callers need not
  // check the group first.
  EXPECT_EQ(UIExtension::GetUIForm(ui, kPanel, "NoSuchGroup"), nullptr);
  EXPECT_TRUE(UIExtension::HasUIForm(ui, kPanel, "Middle"));
  EXPECT_FALSE(UIExtension::HasUIForm(ui, kBubble));

  carvex::testing::LogCapture log;
  // A serial id comes back even though the template does not exist, because the load fails only
  // later. An id therefore means the request was accepted, not that the form will open.
  const std::optional<int> popup = UIExtension::OpenPopup(ui, "Missing", {});
  ASSERT_TRUE(popup.has_value());
  Step();
  EXPECT_TRUE(log.Contains("Assets/Project/UI/UIPrefabs/Popup/Missing.prefab")) << "a missing form names its asset";
  // The failed request is dropped from the loading list, so its id does not stay pending.
  EXPECT_FALSE(ui->IsLoadingUIForm(*popup));

  // Without a form manager the result is empty, the same answer as a refused open.
  EXPECT_FALSE(UIExtension::OpenUI(nullptr, kPanel, "Middle", false, false, {}).has_value());
  UIExtension::CloseUIForm(ui, nullptr);  // logged, nothing happens
}

TEST_F(UIFixture, LoadSpriteGivesAWholeTextureSpriteOrTheSpriteItselfAndNothingForAMissingAsset) {
  std::vector<std::shared_ptr<const Sprite>> loaded;
  const auto keep = [&](std::shared_ptr<const Sprite> s) { loaded.push_back(std::move(s)); };

  UIExtension::LoadSprite(ui, kCoinTexture, keep);
  EXPECT_TRUE(loaded.empty()) << "loads complete in a later frame";
  Step();
  ASSERT_EQ(loaded.size(), 1u);
  const Sprite& whole = *loaded[0];
  EXPECT_EQ(whole.texture, kCoinTexture);
  // The size comes from the texture itself, 128 by 128 pixels, and the uv rectangle below covers
  // all of it.
  EXPECT_EQ(whole.pixelSize, carvex::Vec2(128.0f, 128.0f));
  EXPECT_EQ(whole.pivot, carvex::Vec2(0.0f, 0.0f));
  EXPECT_EQ(whole.uv.min, carvex::Vec2(0.0f, 0.0f));
  EXPECT_EQ(whole.uv.size, carvex::Vec2(1.0f, 1.0f));

  // A sprite asset (a kind some decoder makes) is handed over as it is.
  const auto atlasSprite = carvex::Sprite::FromRegion(kCoinTexture, {128, 128}, {{0, 0}, {64, 64}});
  // The file ending selects the kind and the kind selects the decoder, so both have to be
  // registered before the load.
  resources->Decoders().SetKind(".sprite", "sprite");
  resources->Decoders().SetDecoder("sprite", [&](std::string_view, std::vector<uint8_t>&&, std::string&) {
    return carvex::LoadedAsset::Of<Sprite>("sprite", atlasSprite);
  });
  // The decoder above ignores the bytes, so any content will do; the file only has to be there to
  // be read.
  Write("Assets/Project/Textures/UI/Coin.sprite", "{}");
  UIExtension::LoadSprite(ui, "Assets/Project/Textures/UI/Coin.sprite", keep);
  Step();
  ASSERT_EQ(loaded.size(), 2u);
  // Compares the shared pointers: the caller gets the very sprite the decoder made, not a copy or
  // a new whole-texture sprite.
  EXPECT_EQ(loaded[1], atlasSprite);

  carvex::testing::LogCapture log;
  UIExtension::LoadSprite(ui, "Assets/Project/Textures/UI/Nothing.png", keep);
  // Two frames, one more than a good load needs, so a late callback would still be noticed.
  Step(2);
  EXPECT_EQ(loaded.size(), 2u) << "a failed load never calls back";
  EXPECT_TRUE(log.Contains("Assets/Project/Textures/UI/Nothing.png"));
}

}  // namespace
}  // namespace Kestrel::UI
