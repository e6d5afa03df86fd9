// The form manager: openings that complete in a later frame with OnInit once per object and
// OnOpen per opening, closing that hides and keeps the object for the next opening, places
// inside a group (OnDepthChanged), cover / pause / refocus, per-frame updates, lookups in the
// manager's group order, failed openings, and groups read from scene data.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/paths.h"
#include "engine/scene/world.h"
#include "engine/serial/component_types.h"
#include "engine/serial/template_cache.h"
#include "framework/event/event_pool.h"
#include "framework/registry/component_registry.h"
#include "framework/resource/resource_manager.h"
#include "framework/ui/form_events.h"
#include "framework/ui/form_manager.h"
#include "framework/ui/form_types.h"
#include "support/log_capture.h"

namespace carvex {
namespace {

// One step of the world, in seconds.
constexpr double kFrame = 1.0 / 60.0;
constexpr const char* kA = "Assets/Forms/A.prefab";
constexpr const char* kB = "Assets/Forms/B.prefab";
constexpr const char* kC = "Assets/Forms/C.prefab";
constexpr const char* kNoLogic = "Assets/Forms/NoLogic.prefab";
// SetUp writes no file for this path, so loading it fails.
constexpr const char* kMissing = "Assets/Forms/Missing.prefab";

// A global because the logic objects are created by type name from prefab data, which leaves a
// test no chance to hand them a pointer. It is null outside a running test, and recording is
// skipped then.
std::vector<std::string>* gCalls = nullptr;  // what every RecordingLogic does, in order

// Records each callback as "<object> <callback>", with the depths and any string user data.
class RecordingLogic : public FormLogic {
 public:
  // Counted rather than recorded, so that per-frame calls do not clutter the sequences the tests
  // compare.
  int updates = 0;

 protected:
  void OnInit(const std::any& userData) override { Add("init", userData); }
  void OnRecycle() override { Add("recycle", {}); }
  void OnOpen(const std::any& userData) override { Add("open", userData); }
  void OnClose(bool isShutdown, const std::any& userData) override {
    Add(isShutdown ? "close (shutdown)" : "close", userData);
  }
  void OnPause() override { Add("pause", {}); }
  void OnResume() override { Add("resume", {}); }
  void OnCover() override { Add("cover", {}); }
  void OnReveal() override { Add("reveal", {}); }
  void OnRefocus(const std::any& userData) override { Add("refocus", userData); }
  void OnUpdate(float, float) override { ++updates; }
  void OnDepthChanged(int uiGroupDepth, int depthInUIGroup) override {
    Add("depth " + std::to_string(uiGroupDepth) + "/" + std::to_string(depthInUIGroup), {});
  }

 private:
  // Builds lines such as "A open first" from the object's name, the callback and the user data.
  // The pointer form of any_cast gives null for empty data or another type, so those add nothing
  // to the line instead of throwing.
  void Add(const std::string& what, const std::any& userData) {
    std::string line = Name() + " " + what;
    if (const auto* text = std::any_cast<std::string>(&userData)) line += " " + *text;
    if (gCalls) gCalls->push_back(line);
  }
};

// A group helper that records the depths it is given.
class RecordingHelper : public FormGroupHelper {
 public:
  // The base call has to stay, since this override would otherwise replace the helper's normal
  // handling of the depth.
  void SetDepth(int depth) override {
    FormGroupHelper::SetDepth(depth);
    if (gCalls) gCalls->push_back(Name() + " helper depth " + std::to_string(depth));
  }
};

// Member order matters here: the three components are created in the world, so it must be declared
// before them. The call list comes before the world and therefore outlives it.
struct FormFixture : ::testing::Test {
  // mkdtemp fills in the XXXXXX in place, so it needs a writable buffer. Each test gets a
  // directory of its own and cannot see another's prefabs.
  std::string root = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "carvex-forms-XXXXXX").string();
    return std::string(mkdtemp(pattern.data()));
  }();
  // Saved while the fixture is built, before SetUp changes the root, because that setting is
  // shared by the whole process and TearDown has to put it back.
  std::string previousRoot = Paths::AssetRoot();
  std::vector<std::string> calls;
  World world;
  EventPool& events = world.CreateObject("Event").AddComponent<EventPool>();
  ResourceManager& resources = world.CreateObject("Resource").AddComponent<ResourceManager>();
  FormManager& ui = world.CreateObject("UI").AddComponent<FormManager>();

  void SetUp() override {
    // The types must be registered before any prefab is loaded, because the files name their
    // components by these strings.
    RegisterFormTypes(ComponentTypes::Default());
    ComponentTypes::Default().Register<RecordingLogic>("RecordingLogic");
    ComponentTypes::Default().Register<RecordingHelper>("RecordingHelper");
    gCalls = &calls;
    Paths::SetAssetRoot(root);
    // Writes three prefabs that differ only in name; for A the text is {"name": "A", "components":
    // [{"type": "RecordingLogic"}]}. The name is what starts each recorded line.
    for (const char* name : {"A", "B", "C"})
      Write(Str("Assets/Forms/", name, ".prefab"),
            Str(R"({"name": ")", name, R"(", "components": [{"type": "RecordingLogic"}]})"));
    // A valid prefab with no components: it loads, but cannot become a form.
    Write(kNoLogic, R"({"name": "NoLogic"})");
  }
  void TearDown() override {
    // Cleared here because the world is destroyed only after TearDown; callbacks from that point
    // on are dropped, and the global does not keep pointing at this fixture's list.
    gCalls = nullptr;
    Paths::SetAssetRoot(previousRoot);
    // With an error code, a directory that cannot be deleted does not throw and fail the test.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  void Write(const std::string& assetPath, const std::string& content) {
    const std::filesystem::path file = std::filesystem::path(root) / assetPath;
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete when this
    // returns.
    std::ofstream(file, std::ios::binary) << content;
  }
  void StepFrames(int n) {
    for (int i = 0; i < n; ++i) world.Step(kFrame);
  }
  /// Opens and steps one frame so that the form is open.
  Form& OpenNow(const char* asset, const char* group, bool pauseCovered = false) {
    const int serialId = ui.OpenUIForm(asset, group, 0, pauseCovered);
    StepFrames(1);
    Form* form = ui.GetUIForm(serialId);
    EXPECT_NE(form, nullptr) << asset;
    return *form;
  }
};

TEST_F(FormFixture, OpenCompletesInALaterFrameAndCloseHidesAndKeepsTheObjectForTheNextOpening) {
  const int serialId = ui.OpenUIForm(kA, "Middle", 50, false, std::string("first"));
  EXPECT_EQ(serialId, 1);
  EXPECT_TRUE(ui.IsLoadingUIForm(serialId));
  EXPECT_TRUE(ui.IsLoadingUIForm(kA));
  EXPECT_FALSE(ui.HasUIForm(kA));
  EXPECT_TRUE(calls.empty()) << "an opening never completes inside the call";

  StepFrames(1);
  // Depth "1/1" is the group's depth, then the place inside the group. The same user data reaches
  // both OnInit and OnOpen on a first opening.
  EXPECT_EQ(calls, (std::vector<std::string>{"A init first", "A open first", "A depth 1/1"}));
  EXPECT_FALSE(ui.IsLoadingUIForm(serialId));
  Form* form = ui.GetUIForm(serialId);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(ui.GetUIForm(kA), form);
  EXPECT_EQ(form->AssetName(), kA);
  EXPECT_EQ(form->Group(), ui.GetUIGroup("Middle"));
  EXPECT_EQ(form->DepthInUIGroup(), 1);
  SceneObject* object = form->GetObject();
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->Name(), "A");
  EXPECT_EQ(object->Parent(), ui.GetUIGroup("Middle")->Root());
  EXPECT_TRUE(object->ActiveInHierarchy());
  // Taken as a baseline, so the check does not depend on whether the opening frame already counted
  // an update.
  const int updatesBefore = static_cast<RecordingLogic*>(form->Logic())->updates;
  StepFrames(3);
  EXPECT_EQ(static_cast<RecordingLogic*>(form->Logic())->updates, updatesBefore + 3);

  calls.clear();
  EXPECT_TRUE(ui.CloseUIForm(serialId, std::string("done")));
  // Closing, unlike opening, runs its callback inside the call, so no frame is stepped before this
  // check.
  EXPECT_EQ(calls, (std::vector<std::string>{"A close done"}));
  EXPECT_FALSE(ui.HasUIForm(kA));
  EXPECT_FALSE(object->ActiveSelf()) << "closed forms are hidden";
  EXPECT_EQ(ui.KeptInstanceCount(), 1) << "and kept";
  EXPECT_FALSE(ui.CloseUIForm(serialId)) << "closing twice is refused";

  calls.clear();
  // Opens in another group on purpose, to show that a kept object is tied to its asset and not to
  // the group it was closed in. Even with the object at hand the opening waits for the next frame.
  const int again = ui.OpenUIForm(kA, "Popup", 50, false, std::string("again"));
  EXPECT_EQ(again, 2);
  EXPECT_TRUE(calls.empty());
  StepFrames(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"A open again", "A depth 2/1"}))
      << "a kept object opens again without OnInit";
  ASSERT_NE(ui.GetUIForm(again), nullptr);
  EXPECT_EQ(ui.GetUIForm(again)->GetObject(), object);
  EXPECT_EQ(object->Parent(), ui.GetUIGroup("Popup")->Root()) << "moved to the group it opens in";
  EXPECT_TRUE(object->ActiveSelf());
  EXPECT_EQ(ui.KeptInstanceCount(), 0);
}

TEST_F(FormFixture, PlacesInsideAGroupChangeOnOpenCloseRefocusAndGroupDepth) {
  OpenNow(kA, "Middle");
  OpenNow(kB, "Middle");
  calls.clear();
  Form& c = OpenNow(kC, "Middle");
  // C lands on top; A and B keep their places, so only B hears that it is covered now.
  EXPECT_EQ(calls, (std::vector<std::string>{"C init", "C open", "C depth 1/3", "B cover"}));
  FormGroup& group = *ui.GetUIGroup("Middle");
  EXPECT_EQ(group.CurrentForm(), &c);
  EXPECT_EQ(group.FormCount(), 3);

  calls.clear();
  ASSERT_TRUE(ui.CloseUIForm(*ui.GetUIForm(kB)));
  // C moves down from place 3 to 2 and hears of it. A stays at place 1 and stays covered, so it
  // hears nothing.
  EXPECT_EQ(calls, (std::vector<std::string>{"B close", "C depth 1/2"}));

  calls.clear();
  Form& a = *ui.GetUIForm(kA);
  ASSERT_TRUE(ui.RefocusUIForm(a, std::string("back")));
  // A rises from place 1 to 2 and C sinks from 2 to 1. The group is walked from the top, each form
  // getting its depth before its cover change, and OnRefocus comes last, when the places are
  // settled.
  EXPECT_EQ(calls, (std::vector<std::string>{"A depth 1/2", "A reveal", "C depth 1/1", "C cover", "A refocus back"}));
  EXPECT_EQ(a.DepthInUIGroup(), 2);
  EXPECT_EQ(c.DepthInUIGroup(), 1);

  calls.clear();
  // The places stay as they are, but each form is told the new group depth, the top one first,
  // with no cover or reveal.
  group.SetDepth(7);
  EXPECT_EQ(calls, (std::vector<std::string>{"A depth 7/2", "C depth 7/1"}));
  EXPECT_EQ(group.Helper()->GivenDepth(), 7);
}

TEST_F(FormFixture, AFormThatPausesCoveredFormsHidesThemUntilItCloses) {
  Form& a = OpenNow(kA, "Default");
  auto& logicA = static_cast<RecordingLogic&>(*a.Logic());
  calls.clear();
  Form& b = OpenNow(kB, "Default", true);
  // The cover comes from being below another form and the pause from B's flag, in that order.
  // Without the flag A would get only the cover, as B does when C opens in the test above.
  EXPECT_EQ(calls, (std::vector<std::string>{"B init", "B open", "B depth 0/2", "A cover", "A pause"}));
  EXPECT_TRUE(a.IsPaused());
  EXPECT_FALSE(a.GetObject()->ActiveSelf()) << "paused forms are hidden";
  const int updates = logicA.updates;
  StepFrames(2);
  EXPECT_EQ(logicA.updates, updates) << "paused forms get no updates";

  calls.clear();
  ui.CloseUIForm(b);
  // The mirror image of the opening: A resumes first and is then revealed, all inside the close
  // call.
  EXPECT_EQ(calls, (std::vector<std::string>{"B close", "A resume", "A reveal"}));
  EXPECT_TRUE(a.GetObject()->ActiveSelf());
  StepFrames(1);
  // Exactly one more update for one more frame, so the two paused frames are not made up for.
  EXPECT_EQ(logicA.updates, updates + 1);
}

TEST_F(FormFixture, LookupsSearchTheGroupsInTheManagersOrderAndClosingALoadingFormCancelsIt) {
  // Opened in the reverse of the group order, so the lookup below cannot pass by returning the
  // oldest form. Opening the same asset twice gives two separate forms.
  OpenNow(kA, "Popup");
  Form& inDefault = OpenNow(kA, "Default");
  EXPECT_EQ(ui.GetUIForm(kA), &inDefault) << "\"Default\" comes before \"Popup\"";
  std::vector<Form*> all;
  ui.GetUIForms(kA, all);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0], &inDefault);
  EXPECT_TRUE(ui.GetUIGroup("Popup")->HasUIForm(kA));
  EXPECT_FALSE(ui.GetUIGroup("Middle")->HasUIForm(kA));

  calls.clear();
  const int serialId = ui.OpenUIForm(kB, "Middle");
  // An id that is still loading can be closed as well; the call returns true and no form is ever
  // made.
  EXPECT_TRUE(ui.CloseUIForm(serialId));
  EXPECT_FALSE(ui.IsLoadingUIForm(serialId));
  // Enough frames for the opening to have completed if it had not been cancelled.
  StepFrames(2);
  EXPECT_TRUE(calls.empty()) << "a cancelled opening runs nothing";
  EXPECT_FALSE(ui.HasUIForm(kB));
}

TEST_F(FormFixture, FailedOpeningsAreLoggedWithTheAssetReportedAndAnnounced) {
  std::vector<std::string> failures;
  ui.SetOpenFailureHandler([&](const FormManager::OpenFailure& f) {
    failures.push_back(Str(f.serialId, " ", f.uiFormAssetName, " ", f.uiGroupName));
  });
  int failedEvents = 0;
  // The event pool calls a method on a component, so the count is kept through a pointer to the
  // test's variable, set before anything can raise the event.
  struct Counter : Component {
    int* count = nullptr;
    void OnFailed(Object*, const EventArgs&) { ++*count; }
  };
  Counter& counter = world.CreateObject("Counter").AddComponent<Counter>();
  counter.count = &failedEvents;
  events.Subscribe(FormOpenFailedEvent::EventId, EventHandler(&counter, &Counter::OnFailed));

  testing::LogCapture log;
  const int missing = ui.OpenUIForm(kMissing, "Default");
  const int noLogic = ui.OpenUIForm(kNoLogic, "Default");
  // A real serial id even though the opening will fail, because the asset is not looked at until a
  // later frame. The id is how the failure is matched to its request.
  EXPECT_GT(missing, 0);
  StepFrames(2);
  EXPECT_TRUE(log.Contains(Str("form '", kMissing, "' (serial ", missing, ") not opened"))) << "names the asset";
  EXPECT_TRUE(log.Contains("carries no form logic"));
  // Reported in the order the openings were requested, each with the id that OpenUIForm returned.
  EXPECT_EQ(failures, (std::vector<std::string>{Str(missing, " ", kMissing, " Default"),
                                                Str(noLogic, " ", kNoLogic, " Default")}));
  EXPECT_EQ(failedEvents, 2);
  EXPECT_FALSE(ui.IsLoadingUIForm(missing));
  EXPECT_FALSE(ui.HasUIForm(kNoLogic));

  // An unknown group is refused inside the call with 0, and so is an empty asset name below;
  // neither waits for a frame.
  EXPECT_EQ(ui.OpenUIForm(kA, "Nowhere"), 0);
  EXPECT_TRUE(log.Contains("there is no UI group 'Nowhere'"));
  EXPECT_EQ(ui.OpenUIForm("", "Default"), 0);
}

TEST_F(FormFixture, ClosedObjectsBeyondTheCapacityAreRecycled) {
  ui.instanceCapacity = 1;
  Form& a = OpenNow(kA, "Default");
  Form& b = OpenNow(kB, "Default");
  ui.CloseUIForm(a);
  calls.clear();
  ui.CloseUIForm(b);
  // Closing A fills the single slot. Closing B makes two kept objects, one over the capacity, so
  // the one closed first is recycled after B's own OnClose.
  EXPECT_EQ(calls, (std::vector<std::string>{"B close", "A recycle"}));
  EXPECT_EQ(ui.KeptInstanceCount(), 1);
  // Recycling runs its callback at once, but the object is looked up only after a frame, when its
  // destruction has taken effect.
  StepFrames(1);
  EXPECT_EQ(world.Find("A"), nullptr) << "the recycled object is destroyed";
}

TEST_F(FormFixture, GroupsAndTheirHelperComeFromSceneData) {
  Write("Assets/Forms/Manager.prefab", R"({"name": "Manager", "components": [{"type": "FormManager",
      "groups": [{"name": "Low", "depth": 3}, {"name": "High", "depth": 9}],
      "groupHelperType": "RecordingHelper", "instanceCapacity": 4}]})");
  // A second world keeps this manager apart from the fixture's, whose groups are checked at the
  // end.
  World other;
  ComponentRegistry::Of(other);
  TemplateCache cache;
  SceneObject* made = cache.Instantiate("Assets/Forms/Manager.prefab", other);
  ASSERT_NE(made, nullptr);
  FormManager* manager = made->GetComponent<FormManager>();
  ASSERT_NE(manager, nullptr);
  ASSERT_EQ(manager->UIGroupCount(), 2);
  EXPECT_EQ(manager->UIGroupAt(0).Name(), "Low");
  EXPECT_EQ(manager->UIGroupAt(1).Depth(), 9);
  EXPECT_EQ(manager->instanceCapacity, 4);
  EXPECT_NE(dynamic_cast<RecordingHelper*>(manager->UIGroupAt(0).Helper()), nullptr);
  // Each group passes its depth to its helper while it is set up, in the order of the data. The
  // fixture's own manager adds no lines because it does not use the recording helper.
  EXPECT_EQ(calls, (std::vector<std::string>{"UI Group - Low helper depth 3", "UI Group - High helper depth 9"}));

  EXPECT_EQ(ui.UIGroupCount(), 3) << "without data: the launch set-up's groups";
  EXPECT_EQ(ui.UIGroupAt(2).Name(), "Popup");
  EXPECT_EQ(ui.UIGroupAt(2).Depth(), 2);
}

}  // namespace
}  // namespace carvex
