/*
 * Steps small worlds by hand and compares the order in which component hooks arrive, then checks
 * transforms under a parent and lookups by name. A recording component appends every hook to a
 * list owned by the test, so several objects share one timeline. Creating, activating and waking
 * objects log at once, while first frames, updates and removals need a call to Step. Tests
 * therefore read the list both before and after stepping, and clear it to look at one frame alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/world.h"

namespace carvex {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// Records every hook it receives as "<name>.<hook>".
class Recorder : public Component {
 public:
  explicit Recorder(std::vector<std::string>& log) : log_(log) {}
  // Optional action that runs inside this component's frame hook, which lets a test create or
  // destroy objects in the middle of a step.
  std::function<void()> onFrame;

 protected:
  void Put(const char* hook) { log_.push_back(Name() + "." + hook); }
  void OnCreated() override { Put("created"); }
  void OnEnabled() override { Put("enabled"); }
  void OnDisabled() override { Put("disabled"); }
  void OnFirstFrame() override { Put("first"); }
  void OnPhysicsStep(float) override { Put("physics"); }
  void OnFrame(float) override {
    Put("frame");
    // Calling an empty std::function throws, and most recorders have no action set.
    if (onFrame) onFrame();
  }
  void OnLateFrame(float) override { Put("late"); }
  void OnDestroyed() override { Put("destroyed"); }

 private:
  std::vector<std::string>& log_;
};

using Log = std::vector<std::string>;

TEST(Lifecycle, CreatedEnabledFirstFrameBeforePhysicsAndFrame) {
  World world;
  Log log;
  world.CreateObject("a").AddComponent<Recorder>(log);
  EXPECT_EQ(log, (Log{"a.created", "a.enabled"}));
  world.Step(0.02);  // exactly one physics step
  EXPECT_EQ(log, (Log{"a.created", "a.enabled", "a.first", "a.physics", "a.frame", "a.late"}));
}

TEST(Lifecycle, ObjectCreatedInsideFrameStartsNextFrame) {
  World world;
  Log log;
  auto& spawner = world.CreateObject("spawner").AddComponent<Recorder>(log);
  bool spawned = false;
  spawner.onFrame = [&] {
    // Without this guard each step would add another child, and the second frame would mix the
    // hooks of two of them.
    if (spawned) return;
    spawned = true;
    world.CreateObject("child").AddComponent<Recorder>(log);
  };
  world.Step(kFrame);
  // The new object is created and enabled at once but gets no first frame or update yet.
  EXPECT_EQ(std::count(log.begin(), log.end(), "child.first"), 0);
  // The spawner's own frame hook is still running when the child appears, so the child must not be
  // picked up by the rest of that same pass.
  EXPECT_EQ(std::count(log.begin(), log.end(), "child.frame"), 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "child.late"), 0);
  log.clear();
  world.Step(kFrame);
  auto first = std::find(log.begin(), log.end(), "child.first");
  auto frame = std::find(log.begin(), log.end(), "child.frame");
  ASSERT_NE(first, log.end());
  // Both iterators point into the same list, so the smaller one is the earlier entry.
  EXPECT_LT(first, frame);
}

TEST(Lifecycle, DestroyRemovesAtEndOfFrameChildrenFirst) {
  World world;
  Log log;
  auto& parent = world.CreateObject("parent");
  parent.AddComponent<Recorder>(log);
  auto& child = world.CreateObject("child", &parent);
  child.AddComponent<Recorder>(log);
  auto& killer = world.CreateObject("killer").AddComponent<Recorder>(log);
  // Uses up the created, enabled and first-frame hooks, so the log compared below holds a regular
  // frame only.
  world.Step(kFrame);

  // Plain references would dangle once the objects are removed; a Ref can still be asked whether
  // its object exists.
  Ref<SceneObject> parentRef(parent), childRef(child);
  killer.onFrame = [&] {
    // Only the parent is named; the child has to go with it.
    world.Destroy(parentRef.Get());
    killer.onFrame = nullptr;
  };
  log.clear();
  world.Step(kFrame);
  // A 1/60 s frame is shorter than the 0.02 s physics step, so some frames contain a step and
  // others do not. The test is about the remaining order.
  std::erase_if(log, [](const std::string& s) { return s.ends_with(".physics"); });
  // parent and child ran their frame before the killer (creation order); after the mark they get
  // no late update; removal comes last, children first.
  EXPECT_EQ(log, (Log{"parent.frame", "child.frame", "killer.frame", "killer.late",
                      "child.disabled", "child.destroyed", "parent.disabled",
                      "parent.destroyed"}));
  EXPECT_TRUE(parentRef.IsEmpty());
  EXPECT_TRUE(childRef.IsEmpty());
  // Only the killer is left.
  EXPECT_EQ(world.ObjectCount(), 1u);
}

TEST(Lifecycle, RefStaysValidUntilRemoval) {
  World world;
  auto& o = world.CreateObject("o");
  Ref<SceneObject> ref(o);
  // This only marks the object. The removal itself happens inside the next Step.
  world.Destroy(o);
  EXPECT_TRUE(ref);  // still there for the rest of the frame
  EXPECT_TRUE(ref->IsDestroying());
  world.Step(kFrame);
  EXPECT_FALSE(ref);
}

TEST(Lifecycle, InactiveObjectsGetNoHooksUntilActivated) {
  World world;
  Log log;
  auto& parent = world.CreateObject("p");
  // The parent is switched off before the child exists, so the child's recorder is added in an
  // inactive tree and even its created hook is held back.
  parent.SetActive(false);
  auto& child = world.CreateObject("c", &parent);
  child.AddComponent<Recorder>(log);
  for (int i = 0; i < 3; ++i) world.Step(kFrame);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(child.ActiveInHierarchy());

  parent.SetActive(true);
  // Activation delivers the held hooks inside the SetActive call, before any step; the first frame
  // still waits for Step.
  EXPECT_EQ(log, (Log{"c.created", "c.enabled"}));
  world.Step(0.02);
  EXPECT_EQ(log, (Log{"c.created", "c.enabled", "c.first", "c.physics", "c.frame", "c.late"}));

  log.clear();
  parent.SetActive(false);
  world.Step(kFrame);
  // Deactivating sends disabled once, without destroyed, and the step that follows adds nothing.
  EXPECT_EQ(log, (Log{"c.disabled"}));
}

TEST(Lifecycle, DisabledComponentWaitsForItsFirstFrame) {
  World world;
  Log log;
  auto& r = world.CreateObject("r").AddComponent<Recorder>(log);
  // Switched off between being enabled and its first step, so the first-frame hook is still owed.
  r.SetEnabled(false);
  world.Step(kFrame);
  EXPECT_EQ(log, (Log{"r.created", "r.enabled", "r.disabled"}));
  r.SetEnabled(true);
  world.Step(kFrame);
  EXPECT_EQ(log.back(), "r.late");
  // The owed hook was postponed, not lost, while the component was disabled.
  EXPECT_NE(std::find(log.begin(), log.end(), "r.first"), log.end());
}

TEST(Lifecycle, DormantTreeWakesInOrder) {
  World world;
  Log log;
  // Unlike objects from CreateObject, a dormant one sends no created or enabled hook when a
  // component is added.
  auto& root = world.CreateDormantObject("root");
  root.AddComponent<Recorder>(log);
  auto& leaf = world.CreateDormantObject("leaf", &root);
  leaf.AddComponent<Recorder>(log);
  EXPECT_TRUE(log.empty());
  // Waking the root is enough for the whole tree. The root is both created and enabled before the
  // leaf receives anything.
  world.Awaken(root);
  EXPECT_EQ(log, (Log{"root.created", "root.enabled", "leaf.created", "leaf.enabled"}));
}

TEST(Transform, SetParentKeepsWorldPoseUnlessAsked) {
  World world;
  auto& parent = world.CreateObject("parent");
  parent.GetTransform().SetPosition({1, 2, 3});
  parent.GetTransform().SetEulerAngles({0, 90, 0});
  parent.GetTransform().SetLocalScale({2, 2, 2});
  auto& child = world.CreateObject("child");
  child.GetTransform().SetPosition({5, 0, 0});
  // By default the local values are recomputed so that the object stays where it is in the world.
  child.SetParent(&parent);
  Vec3 p = child.GetTransform().Position();
  EXPECT_NEAR(p.x, 5, 1e-5);
  EXPECT_NEAR(p.y, 0, 1e-5);
  EXPECT_NEAR(p.z, 0, 1e-5);
  // Under a parent scaled by 2, the local scale has to become 0.5 for the world scale to stay 1.
  EXPECT_NEAR(child.GetTransform().LossyScale().x, 1, 1e-5);

  auto& other = world.CreateObject("other");
  other.GetTransform().SetLocalPosition({1, 0, 0});
  // With false the local values are kept and reinterpreted under the new parent, so the object
  // moves in the world.
  other.SetParent(&parent, false);
  Vec3 q = other.GetTransform().Position();
  // Local (1,0,0) under a parent turned 90 about Y and scaled 2 lands at (1,2,3) + (0,0,-2).
  EXPECT_NEAR(q.x, 1, 1e-5);
  EXPECT_NEAR(q.y, 2, 1e-5);
  EXPECT_NEAR(q.z, 1, 1e-5);
}

TEST(Transform, RotateAboutOwnAxesAndWorldAxes) {
  World world;
  auto& parent = world.CreateObject("parent");
  parent.GetTransform().SetEulerAngles({0, 90, 0});
  auto& own = world.CreateObject("own", &parent);
  auto& wor = world.CreateObject("world", &parent);
  // Without a Space argument the turn is about the object's own axes. Both objects start with the
  // parent's 90 degree turn, so the same angles give different results.
  own.GetTransform().Rotate({30, 0, 0});
  wor.GetTransform().Rotate({30, 0, 0}, Space::World);
  // Own X is world X turned by the parent (now world -Z... its own X axis), world X stays X.
  Vec3 ownUp = own.GetTransform().Up();
  Vec3 worUp = wor.GetTransform().Up();
  // About world X, up tips toward +Z.
  EXPECT_NEAR(worUp.z, std::sin(30 * kDeg2Rad), 1e-5);
  EXPECT_NEAR(worUp.x, 0, 1e-5);
  // About the object's own X (which points along world -Z here), up tips toward world +X.
  EXPECT_NEAR(ownUp.x, std::sin(30 * kDeg2Rad), 1e-5);
  EXPECT_NEAR(ownUp.z, 0, 1e-5);
  // A 197 degree turn about X reads back as (343, 180, 180).
  auto& k = world.CreateObject("k");
  k.GetTransform().SetEulerAngles({197, 0, 0});
  // Pitch is read back within 90 degrees of level: 180 - 197 = -17, which is 343, and turning both
  // yaw and roll by 180 gives the same orientation.
  Vec3 e = k.GetTransform().EulerAngles();
  EXPECT_NEAR(e.x, 343, 1e-3);
  EXPECT_NEAR(e.y, 180, 1e-3);
  EXPECT_NEAR(e.z, 180, 1e-3);
}

TEST(Lookup, FindByNameAndPath) {
  World world;
  auto& cam = world.CreateObject("Camera");
  auto& ui = world.CreateObject("UICamera", &cam);
  auto& hidden = world.CreateObject("Hidden", &cam);
  hidden.SetActive(false);
  EXPECT_EQ(world.Find("Camera/UICamera"), &ui);
  // A bare name also finds an object that is not at the root.
  EXPECT_EQ(world.Find("UICamera"), &ui);
  // A search through the world skips inactive objects.
  EXPECT_EQ(world.Find("Hidden"), nullptr);
  EXPECT_EQ(cam.Find("Hidden"), &hidden);  // child lookups see inactive children
  // A path must match to its last part; finding Camera alone is not enough.
  EXPECT_EQ(world.Find("Camera/Nope"), nullptr);
}

}  // namespace
}  // namespace carvex
