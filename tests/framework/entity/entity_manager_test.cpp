// The entity manager: shows that complete in a later frame with OnInit once per object and
// OnShow per show, per-frame updates, hiding with reuse, cancelling shows, attaching, and
// entities that hide themselves while the manager walks them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/paths.h"
#include "engine/scene/world.h"
#include "engine/serial/component_types.h"
#include "engine/serial/object_template.h"
#include "engine/serial/template_cache.h"
#include "framework/entity/entity_events.h"
#include "framework/entity/entity_manager.h"
#include "framework/entity/entity_types.h"
#include "framework/event/event_pool.h"
#include "framework/registry/component_registry.h"
#include "framework/resource/resource_manager.h"
#include "support/log_capture.h"

namespace carvex {
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr const char* kFx = "Assets/Project/Prefabs/Fx.prefab";
constexpr const char* kHolder = "Assets/Project/Prefabs/Holder.prefab";

// The manager creates the logics itself, so a test cannot hand them a log; they find it here. The
// fixture sets it in SetUp and resets it to null in TearDown.
std::vector<std::string>* gCalls = nullptr;  // what every RecordingLogic does, in order

// Writes one line per callback, "<entity id> <what> <user data>", so a test can check the order of
// calls across several entities at once.
class RecordingLogic : public EntityLogic {
 public:
  int updates = 0;

 protected:
  void OnInit(const std::any& userData) override { Add("init", userData); }
  void OnShow(const std::any& userData) override { Add("show", userData); }
  void OnHide(bool isShutdown, const std::any& userData) override {
    Add(isShutdown ? "hide (shutdown)" : "hide", userData);
  }
  // Counted instead of logged, so that per-frame updates do not fill the call list that tests
  // compare exactly.
  void OnUpdate(float, float) override { ++updates; }
  void OnAttached(EntityLogic& child, SceneObject& parentObject, const std::any&) override {
    Add("attached " + std::to_string(child.Id()) + " under " + parentObject.Name(), {});
  }
  void OnAttachTo(EntityLogic& parent, SceneObject&, const std::any&) override {
    Add("attach to " + std::to_string(parent.Id()), {});
  }
  void OnDetachFrom(EntityLogic& parent, const std::any&) override { Add("detach from " + std::to_string(parent.Id()), {}); }

 private:
  void Add(const std::string& what, const std::any& userData) {
    std::string line = std::to_string(Id()) + " " + what;
    // The pointer form of any_cast gives null for empty or non-string user data instead of
    // throwing, so such a call is logged without a suffix.
    if (const auto* text = std::any_cast<std::string>(&userData)) line += " " + *text;
    // Callbacks that come after TearDown, such as those raised while the world is destroyed, find
    // null here and are dropped.
    if (gCalls) gCalls->push_back(line);
  }
};

// Hides itself at its first update, through the manager that drives it.
class SelfHidingLogic : public EntityLogic {
 protected:
  void OnUpdate(float, float) override {
    // Looks the manager up through the world's registry and removes this entity from inside the
    // manager's own update pass, the case in which a plain walk over its entities would break.
    ComponentRegistry::Find(GetWorld())->Get<EntityManager>()->HideEntity(Id());
  }
};

// Supplies a fresh asset directory and a world with event pool, resource manager and entity
// manager. `calls` is declared before `world` and so outlives it, and the three references need
// `world` to exist first.
struct EntityFixture : ::testing::Test {
  std::string root = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "carvex-entities-XXXXXX").string();
    return std::string(mkdtemp(pattern.data()));
  }();
  std::string previousRoot = Paths::AssetRoot();
  std::vector<std::string> calls;
  World world;
  EventPool& events = world.CreateObject("Event").AddComponent<EventPool>();
  ResourceManager& resources = world.CreateObject("Resource").AddComponent<ResourceManager>();
  EntityManager& entities = world.CreateObject("Entity").AddComponent<EntityManager>();

  void SetUp() override {
    gCalls = &calls;
    Paths::SetAssetRoot(root);
    // The prefabs are minimal: Fx is there to be shown, and Holder has a nested Hand/Socket to
    // attach to.
    Write(kFx, R"({"name": "Fx", "children": [{"name": "Spark"}]})");
    Write(kHolder, R"({"name": "Holder", "children": [{"name": "Hand", "children": [{"name": "Socket"}]}]})");
    // The 2 is how many hidden objects the group keeps for reuse; the self-hiding test below
    // depends on it.
    entities.AddEntityGroup("Effect", 2);
  }
  void TearDown() override {
    gCalls = nullptr;
    Paths::SetAssetRoot(previousRoot);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  void Write(const std::string& assetPath, const std::string& content) {
    const std::filesystem::path file = std::filesystem::path(root) / assetPath;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
  }
  void StepFrames(int n) {
    for (int i = 0; i < n; ++i) world.Step(kFrame);
  }
  // Returns null for an entity that is not shown. The cast is unchecked, so use it for entities
  // shown with RecordingLogic and no others.
  RecordingLogic* LogicOf(int id) {
    Entity* e = entities.GetEntity(id);
    return e ? static_cast<RecordingLogic*>(e->Logic()) : nullptr;
  }
};

TEST_F(EntityFixture, ShowInitialisesOnceUpdatesAndHidingKeepsTheObjectForTheNextShow) {
  ASSERT_TRUE(entities.ShowEntity<RecordingLogic>(1, kFx, "Effect", 0, std::string("first")));
  EXPECT_TRUE(entities.IsLoadingEntity(1));
  EXPECT_FALSE(entities.HasEntity(1));
  EXPECT_TRUE(calls.empty()) << "a show never completes inside the call";
  StepFrames(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"1 init first", "1 show first"}));
  Entity* shown = entities.GetEntity(1);
  ASSERT_NE(shown, nullptr);
  SceneObject* object = shown->GetObject();
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->Name(), "Fx");
  EXPECT_TRUE(object->ActiveInHierarchy());
  // The frame that shows an entity can already update it, so the test measures the difference over
  // three frames and not the total.
  const int updatesBefore = LogicOf(1)->updates;
  StepFrames(3);
  EXPECT_EQ(LogicOf(1)->updates, updatesBefore + 3);

  calls.clear();
  EXPECT_TRUE(entities.HideEntity(1, std::string("done")));
  // Unlike showing, hiding takes effect inside the call: OnHide has run, the id is free and the
  // object is inactive before any further frame.
  EXPECT_EQ(calls, (std::vector<std::string>{"1 hide done"}));
  EXPECT_FALSE(entities.HasEntity(1));
  EXPECT_FALSE(object->ActiveSelf());
  EXPECT_EQ(entities.GetEntityGroup("Effect")->HiddenInstanceCount(), 1);

  calls.clear();
  // The id is new but asset and group are the same, so the hidden object is taken again. Even then
  // nothing is called until the next frame.
  ASSERT_TRUE(entities.ShowEntity<RecordingLogic>(2, kFx, "Effect", 0, std::string("again")));
  EXPECT_TRUE(calls.empty());
  StepFrames(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"2 show again"})) << "a reused object is not initialised again";
  ASSERT_NE(entities.GetEntity(2), nullptr);
  // The same SceneObject now serves entity 2, so a pointer kept from entity 1 would refer to
  // another entity's object.
  EXPECT_EQ(entities.GetEntity(2)->GetObject(), object);
  EXPECT_TRUE(object->ActiveSelf());
}

TEST_F(EntityFixture, ShownEventCarriesTheUserDataAndFailuresAreReported) {
  std::vector<std::string> seen;
  struct Sink {
    std::vector<std::string>* seen;
    void Shown(Object*, const EventArgs& e) {
      const auto& s = static_cast<const EntityShownEvent&>(e);
      // The cast needs a std::string, which holds because the one show that succeeds in this test
      // passes "hi".
      seen->push_back("shown " + std::to_string(s.EntityId) + " " + s.GroupName + " " +
                      std::any_cast<std::string>(s.UserData));
    }
    void Failed(Object*, const EventArgs& e) {
      const auto& f = static_cast<const EntityShowFailedEvent&>(e);
      seen->push_back("failed " + std::to_string(f.EntityId) + " " + f.EntityAssetName);
    }
  } sink{&seen};
  events.Subscribe(EntityShownEvent::EventId, EventHandler(&sink, &Sink::Shown));
  events.Subscribe(EntityShowFailedEvent::EventId, EventHandler(&sink, &Sink::Failed));

  testing::LogCapture capture;
  EXPECT_TRUE(entities.ShowEntity<RecordingLogic>(1, kFx, "Effect", 0, std::string("hi")));
  // An id is taken from the moment of the request, so this fails although entity 1 is still
  // loading.
  EXPECT_FALSE(entities.ShowEntity<RecordingLogic>(1, kFx, "Effect"));  // the id is taken
  EXPECT_FALSE(entities.ShowEntity<RecordingLogic>(2, kFx, "NoSuchGroup"));
  // An absent asset is not known at the call, which returns true; the failure comes later as an
  // event. The two refused shows above return false, log a line and raise no event.
  EXPECT_TRUE(entities.ShowEntity<RecordingLogic>(3, "Assets/Project/Prefabs/Gone.prefab", "Effect"));
  StepFrames(2);
  EXPECT_EQ(seen, (std::vector<std::string>{"shown 1 Effect hi", "failed 3 Assets/Project/Prefabs/Gone.prefab"}));
  EXPECT_TRUE(capture.Contains("that id is shown or being shown already"));
  EXPECT_TRUE(capture.Contains("there is no entity group 'NoSuchGroup'"));
  EXPECT_FALSE(entities.IsLoadingEntity(3));
}

TEST_F(EntityFixture, HideAllCancelsShowsUnderWayAndHidesShownOnes) {
  entities.ShowEntity<RecordingLogic>(1, kFx, "Effect");
  StepFrames(1);
  // With entity 1 shown and 2 and 3 still loading, each of the two hide calls below has its own
  // part to clear.
  entities.ShowEntity<RecordingLogic>(2, kFx, "Effect");
  entities.ShowEntity<RecordingLogic>(3, kFx, "Effect");
  EXPECT_EQ(entities.LoadingEntityCount(), 2);
  calls.clear();
  entities.HideAllLoadingEntities();
  entities.HideAllLoadedEntities();
  EXPECT_EQ(entities.LoadingEntityCount(), 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"1 hide"}));
  // Extra frames give the cancelled loads a chance to arrive late; the call list must stay as it
  // was.
  StepFrames(3);
  EXPECT_EQ(calls, (std::vector<std::string>{"1 hide"})) << "cancelled shows never initialise or show";
  EXPECT_EQ(entities.EntityCount(), 0);
  EXPECT_FALSE(entities.HasEntity(2));
}

TEST_F(EntityFixture, AttachedEntitiesFollowTheirParentAndHideWithIt) {
  entities.ShowEntity<RecordingLogic>(1, kHolder, "Effect");
  entities.ShowEntity<RecordingLogic>(2, kFx, "Effect");
  StepFrames(1);
  calls.clear();
  // The path is looked up below the parent's object, so Holder itself is not part of it.
  ASSERT_TRUE(entities.AttachEntity(2, 1, "Hand/Socket"));
  // The parent is told before the child.
  EXPECT_EQ(calls, (std::vector<std::string>{"1 attached 2 under Socket", "2 attach to 1"}));
  EXPECT_EQ(entities.GetEntity(2)->GetObject()->Parent(), entities.GetEntity(1)->GetObject()->Find("Hand/Socket"));
  EXPECT_EQ(entities.GetParentEntity(2), entities.GetEntity(1));
  // Attaching the parent below its own child would close a loop, so it is refused.
  EXPECT_FALSE(entities.AttachEntity(1, 2));  // 2 hangs below 1 already

  calls.clear();
  entities.HideEntity(1);
  // Hiding the parent first detaches and then hides the child, and calls the parent's own OnHide
  // last.
  EXPECT_EQ(calls, (std::vector<std::string>{"2 detach from 1", "2 hide", "1 hide"}));
  EXPECT_EQ(entities.EntityCount(), 0);
}

TEST_F(EntityFixture, EntitiesMayHideThemselvesWhileBeingUpdated) {
  for (int id = 1; id <= 3; ++id) entities.ShowEntity<SelfHidingLogic>(id, kFx, "Effect");
  StepFrames(1);  // shown by the resource manager's update, hidden by their first OnUpdate
  EXPECT_EQ(entities.EntityCount(), 0);
  // The group keeps two objects for reuse; the third is let go and removed.
  EXPECT_EQ(entities.GetEntityGroup("Effect")->HiddenInstanceCount(), 2);
  // Another frame passes before counting, by which time the third object is gone: three shown, two
  // kept.
  StepFrames(1);
  std::vector<SelfHidingLogic*> logics;
  // The kept objects are hidden and therefore inactive, so the search has to include inactive
  // ones.
  world.FindComponents(logics, true);
  EXPECT_EQ(logics.size(), 2u);
}

}  // namespace
}  // namespace carvex

namespace carvex {
namespace {

TEST(EntityTypes, GroupsComeFromSceneData) {
  ComponentTypes types;
  // Must come before the template is loaded, so that the type name "EntityManager" in the text can
  // be resolved.
  RegisterEntityTypes(types);
  TemplateCache cache(types, nullptr);
  auto loaded = cache.LoadText("Assets/Entity.prefab", R"({"name": "Entity", "components": [{"type": "EntityManager",
      "groups": [{"name": "Effect", "instanceCapacity": 3}, {"name": "Knife"}]}]})");
  ASSERT_TRUE(loaded);
  World world;
  SceneObject* object = Instantiate(*loaded.Value(), world);
  ASSERT_NE(object, nullptr);
  const auto* manager = object->GetComponent<EntityManager>();
  ASSERT_NE(manager, nullptr);
  ASSERT_EQ(manager->EntityGroupCount(), 2);
  EXPECT_EQ(manager->GetEntityGroup("Effect")->InstanceCapacity(), 3);
  // Knife gives no instanceCapacity, so it gets the default of 16, while Effect keeps its explicit
  // 3.
  EXPECT_EQ(manager->GetEntityGroup("Knife")->InstanceCapacity(), 16);
  // Each of these groups also has a scene object below the manager's, named after the group.
  EXPECT_NE(world.Find("Entity/Entity Group - Knife"), nullptr);

  testing::LogCapture capture;
  // One group without a name makes the whole template fail to load, so the mistake shows up here
  // and not at instantiation.
  EXPECT_FALSE(cache.LoadText("Assets/Nameless.prefab", R"({"components": [{"type": "EntityManager",
      "groups": [{"instanceCapacity": 3}]}]})"));
  EXPECT_TRUE(capture.Contains("an entity group needs a \"name\""));
}

}  // namespace
}  // namespace carvex
