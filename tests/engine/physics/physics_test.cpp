#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/physics/box_collider.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_settings.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"
#include "support/log_capture.h"

namespace carvex {
namespace {

constexpr double kFrame = 0.02;  // one physics step per frame
constexpr float kDt = 0.02f;

template <typename T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

using EventLog = std::vector<std::string>;

// Writes "<object>.begin:<other>@<frame>" (or end) for every trigger hook its object receives.
class ContactRecorder : public Component {
 public:
  explicit ContactRecorder(EventLog& log) : log_(log) {}
  std::function<void(Collider&)> onBegin;

 protected:
  void OnTriggerBegin(Collider& other) override {
    Put("begin", other);
    if (onBegin) onBegin(other);
  }
  void OnTriggerEnd(Collider& other) override { Put("end", other); }

 private:
  void Put(const char* what, Collider& other) {
    log_.push_back(Name() + "." + what + ":" + other.Name() + "@" +
                   std::to_string(GetWorld().GetTime().FrameCount()));
  }
  EventLog& log_;
};

// Spins its object about X every physics step, the way the knife controller does, and remembers
// the rotation it set.
class Spinner : public Component {
 public:
  float degreesPerSecond = 490.0f;
  Quat lastSet = QuatIdentity();

 protected:
  void OnPhysicsStep(float dt) override {
    GetTransform().Rotate(Vec3(dt * degreesPerSecond, 0.0f, 0.0f));
    lastSet = GetTransform().LocalRotation();
  }
};

enum class Kind { Static, Kinematic, Dynamic };

class PhysicsTest : public ::testing::Test {
 protected:
  World world;
  PhysicsWorld& physics = world.AddSystem<PhysicsWorld>();
  EventLog events;

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(kFrame);
  }

  SceneObject& Box(const std::string& name, Vec3 pos, Vec3 size, Kind kind = Kind::Static) {
    SceneObject& o = world.CreateObject(name);
    o.GetTransform().SetPosition(pos);
    if (kind != Kind::Static) {
      auto& body = o.AddComponent<PhysicsBody>();
      body.isKinematic = kind == Kind::Kinematic;
    }
    o.AddComponent<BoxCollider>().size = size;
    o.AddComponent<ContactRecorder>(events);
    return o;
  }

  // The knife as the game builds it: a body without solid colliders, moving in the Y-Z plane,
  // with trigger children for the blade (ahead, +Z) and optionally the handle (behind).
  SceneObject& Knife(Vec3 pos, Vec3 velocity, bool withHandle = false) {
    SceneObject& knife = world.CreateObject("Knife");
    knife.GetTransform().SetPosition(pos);
    auto& body = knife.AddComponent<PhysicsBody>();
    body.useGravity = false;
    body.constraints = 114;
    body.SetVelocity(velocity);
    auto trigger = [&](const char* name, Vec3 at, Vec3 size) {
      SceneObject& part = world.CreateObject(name, &knife);
      part.GetTransform().SetLocalPosition(at);
      auto& box = part.AddComponent<BoxCollider>();
      box.size = size;
      box.isTrigger = true;
      part.AddComponent<ContactRecorder>(events);
    };
    trigger("Blade", Vec3(0, 0, 0.3f), Vec3(0.1f, 0.1f, 0.2f));
    if (withHandle) trigger("Handle", Vec3(0, 0, 0.1f), Vec3(0.1f, 0.1f, 0.2f));
    return knife;
  }
};

// --- Bodies ------------------------------------------------------------------------------------

TEST_F(PhysicsTest, LaunchFollowsTheStepRecurrenceAndFrozenAxesStayExact) {
  SceneObject& knife = world.CreateObject("Knife");
  knife.GetTransform().SetPosition(Vec3(0.0f, -3.77f, 0.0f));
  knife.GetTransform().SetEulerAngles(Vec3(197, 0, 0));
  auto& body = knife.AddComponent<PhysicsBody>();
  body.constraints = 114;
  body.SetVelocity(Vec3(0, 6.4f, 2.4f));
  auto& spin = knife.AddComponent<Spinner>();

  const float x0 = knife.GetTransform().Position().x;
  float vy = 6.4f, py = -3.77f, pz = 0.0f;
  for (int step = 1; step <= 70; ++step) {
    world.Step(kFrame);
    vy -= 9.81f * kDt;
    py += vy * kDt;
    pz += 2.4f * kDt;
    const Vec3 p = knife.GetTransform().Position();
    ASSERT_NEAR(p.y, py, 1e-5) << "step " << step;
    ASSERT_NEAR(p.z, pz, 1e-5) << "step " << step;
    ASSERT_TRUE(SameBits(p.x, x0)) << "step " << step;
    ASSERT_NEAR(body.Velocity().y, vy, 1e-5) << "step " << step;
    ASSERT_TRUE(SameBits(body.Velocity().x, 0.0f));
    ASSERT_TRUE(SameBits(body.AngularVelocity(), Vec3(0.0f)));
    // The spin is the code's alone: the rotation reads exactly what the spinner set.
    ASSERT_TRUE(SameBits(knife.GetTransform().LocalRotation(), spin.lastSet)) << "step " << step;
  }
  EXPECT_LT(py, -3.77f);  // the flight went up and came back down below the start
}

struct FreezeCase {
  const char* name;
  int constraints;
  bool frozen[3];  // position X, Y, Z
};

void PrintTo(const FreezeCase& c, std::ostream* os) { *os << c.name; }

class FreezeTest : public PhysicsTest, public ::testing::WithParamInterface<FreezeCase> {};

TEST_P(FreezeTest, FrozenCoordinatesIgnoreGravityImpulsesAndSetVelocities) {
  const FreezeCase& c = GetParam();
  SceneObject& o = world.CreateObject("Body");
  o.GetTransform().SetPosition(Vec3(0.3f, -3.77f, 1.1f));
  o.GetTransform().SetEulerAngles(Vec3(197, 0, 0));
  auto& body = o.AddComponent<PhysicsBody>();
  body.constraints = c.constraints;
  body.SetVelocity(Vec3(1, 2, 3));
  body.SetAngularVelocity(Vec3(90, 90, 90));
  const Vec3 start = o.GetTransform().Position();
  const Quat rot = o.GetTransform().Rotation();
  for (int i = 0; i < 30; ++i) {
    body.AddImpulse(Vec3(0.5f, -0.5f, 0.5f));
    body.AddForce(Vec3(3, 3, 3));
    world.Step(kFrame);
    const Vec3 p = o.GetTransform().Position();
    for (int axis = 0; axis < 3; ++axis) {
      if (c.frozen[axis]) {
        ASSERT_TRUE(SameBits(p[axis], start[axis])) << "axis " << axis << " frame " << i;
        ASSERT_TRUE(SameBits(body.Velocity()[axis], 0.0f)) << "axis " << axis;
      } else {
        ASSERT_FALSE(SameBits(p[axis], start[axis])) << "axis " << axis << " should move";
      }
    }
    ASSERT_TRUE(SameBits(o.GetTransform().Rotation(), rot));
    ASSERT_TRUE(SameBits(body.AngularVelocity(), Vec3(0.0f)));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Constraints, FreezeTest,
    ::testing::Values(FreezeCase{"All", 126, {true, true, true}},
                      FreezeCase{"PositionXAndRotation", 114, {true, false, false}},
                      FreezeCase{"PositionYAndRotation", 4 | 112, {false, true, false}},
                      FreezeCase{"RotationOnly", 112, {false, false, false}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, FreezingMidFlightStopsTheBodyWhereItIs) {
  SceneObject& knife = world.CreateObject("Knife");
  auto& body = knife.AddComponent<PhysicsBody>();
  body.constraints = 114;
  body.SetVelocity(Vec3(0, 6.4f, 2.4f));
  Frames(10);
  body.constraints = 126;  // stop: the velocity itself is not touched
  EXPECT_EQ(body.Velocity(), Vec3(0.0f));
  const Vec3 stopped = knife.GetTransform().Position();
  Frames(20);
  EXPECT_TRUE(SameBits(knife.GetTransform().Position(), stopped));
  // Released again without a new velocity it starts from rest and falls.
  body.constraints = 114;
  world.Step(kFrame);
  EXPECT_FLOAT_EQ(body.Velocity().y, -9.81f * kDt);
  EXPECT_FLOAT_EQ(body.Velocity().z, 0.0f);
  EXPECT_LT(knife.GetTransform().Position().y, stopped.y);
}

TEST_F(PhysicsTest, CodeMovesArePickedUpBeforeTheNextStep) {
  // A dynamic body is placed where code puts it and carries on from there.
  SceneObject& ball = world.CreateObject("Ball");
  auto& body = ball.AddComponent<PhysicsBody>();
  body.useGravity = false;
  body.SetVelocity(Vec3(0, 0, 1));
  Frames(5);
  ball.GetTransform().SetPosition(Vec3(10, 0, 0));
  world.Step(kFrame);
  EXPECT_NEAR(ball.GetTransform().Position().x, 10.0f, 1e-6);
  EXPECT_NEAR(ball.GetTransform().Position().z, 0.02f, 1e-6);

  // A kinematic box moved by code carries the box resting on it.
  SceneObject& lift = Box("Lift", Vec3(0, 0, 5), Vec3(2, 1, 2), Kind::Kinematic);
  SceneObject& crate = Box("Crate", Vec3(0, 1.0f, 5), Vec3(1, 1, 1), Kind::Dynamic);
  Frames(50);
  const float restY = crate.GetTransform().Position().y;
  EXPECT_NEAR(restY, 1.0f, 0.02);
  for (int i = 0; i < 50; ++i) {
    lift.GetTransform().Translate(Vec3(0, 0.01f, 0), Space::World);
    world.Step(kFrame);
  }
  EXPECT_NEAR(lift.GetTransform().Position().y, 0.5f, 1e-4);
  EXPECT_NEAR(crate.GetTransform().Position().y, restY + 0.5f, 0.03);
}

TEST_F(PhysicsTest, DroppedBoxesComeToRestOnATableAndOnEachOther) {
  Box("Table", Vec3(0, -0.5f, 0), Vec3(4, 1, 4));  // top at y = 0
  // The lower box's shape sits on a child half a metre below its object; the upper one's is
  // its own, shifted up by its centre.
  SceneObject& lower = world.CreateObject("Lower");
  lower.GetTransform().SetPosition(Vec3(0, 2, 0));
  lower.AddComponent<PhysicsBody>();
  SceneObject& lowerShape = world.CreateObject("LowerShape", &lower);
  lowerShape.GetTransform().SetLocalPosition(Vec3(0, -0.5f, 0));
  lowerShape.AddComponent<BoxCollider>();
  SceneObject& upper = world.CreateObject("Upper");
  upper.GetTransform().SetPosition(Vec3(0.1f, 4, 0));
  upper.AddComponent<PhysicsBody>().mass = 2.0f;
  auto& upperBox = upper.AddComponent<BoxCollider>();
  upperBox.FitToBounds(Vec3(-0.5f, 0.0f, -0.5f), Vec3(0.5f, 0.5f, 0.5f));  // 1 x 0.5 x 1

  EXPECT_EQ(lowerShape.GetComponent<BoxCollider>()->AttachedBody(),
            lower.GetComponent<PhysicsBody>());
  Frames(200);
  // Lower: shape bottom at 0, shape centre 0.5 above the table, object 0.5 above that.
  EXPECT_NEAR(lower.GetTransform().Position().y, 1.0f, 0.02);
  // Upper: shape bottom on the lower box's top (1.0): its object (the shape's bottom) at 1.0.
  EXPECT_NEAR(upper.GetTransform().Position().y, 1.0f, 0.02);
  EXPECT_NEAR(glm::length(lower.GetComponent<PhysicsBody>()->Velocity()), 0.0f, 0.01);
  EXPECT_NEAR(glm::length(upper.GetComponent<PhysicsBody>()->Velocity()), 0.0f, 0.01);
}

TEST_F(PhysicsTest, BadValuesFallBackWithOneWarning) {
  testing::LogCapture capture;
  Box("Table", Vec3(0, -0.5f, 0), Vec3(4, 1, 4));
  SceneObject& crate = Box("Crate", Vec3(0, 3, 0), Vec3(1.0f), Kind::Dynamic);
  crate.GetComponent<PhysicsBody>()->mass = 0.0f;
  crate.GetComponent<BoxCollider>()->size = Vec3(NAN, 1, 1);
  Frames(150);
  EXPECT_EQ(capture.Count("mass 0 is not positive"), 1);
  EXPECT_EQ(capture.Count("not finite; using a 1 m box"), 1);
  EXPECT_NEAR(crate.GetTransform().Position().y, 0.5f, 0.02);  // fell and rests as a 1 m box
}

// --- Triggers ----------------------------------------------------------------------------------

// Geometry shared by the flight tests: the knife flies along +Z at 5 m/s (0.1 m per step) from
// the origin; the blade's front is 0.4 ahead of the knife and its back 0.2. A 1 m box centred at
// z = 3.05 is entered when the knife passes z = 2.15 (step 22) and left past z = 3.35 (step 34).
constexpr Vec3 kTargetAt{0.0f, 0.0f, 3.05f};

struct TargetCase {
  const char* name;
  Kind kind;
};

void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

class TriggerTargetTest : public PhysicsTest, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(TriggerTargetTest, BladeEntersAndLeavesOnceBothSidesHearIt) {
  SceneObject& target = Box("Target", kTargetAt, Vec3(1.0f), GetParam().kind);
  if (auto* body = target.GetComponent<PhysicsBody>()) body->useGravity = false;  // hovers
  SceneObject& knife = Knife(Vec3(0.0f), Vec3(0, 0, 5));
  Frames(45);
  EXPECT_EQ(events, (EventLog{"Blade.begin:Target@22", "Target.begin:Blade@22",
                              "Blade.end:Target@34", "Target.end:Blade@34"}));
  EXPECT_NEAR(knife.GetTransform().Position().z, 4.5f, 1e-4);  // triggers never push
}

INSTANTIATE_TEST_SUITE_P(Targets, TriggerTargetTest,
                         ::testing::Values(TargetCase{"Static", Kind::Static},
                                           TargetCase{"Kinematic", Kind::Kinematic},
                                           TargetCase{"Dynamic", Kind::Dynamic}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, DynamicTargetKeepsFallingAndIsStillReported) {
  // Gravity on: the falling target moves during the step; contacts use the poses after it.
  SceneObject& target = Box("Target", Vec3(0, 1.5f, 3.05f), Vec3(1.0f), Kind::Dynamic);
  Knife(Vec3(0.0f), Vec3(0, 0, 5));
  Frames(45);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front().substr(0, 19), "Blade.begin:Target@");
  EXPECT_LT(target.GetTransform().Position().y, 0.0f);
}

TEST_F(PhysicsTest, OverlappingBoundsWithoutOverlappingShapesIsNoContact) {
  // A thin slab turned 45° about Z is a diagonal band (y = x) in the X-Y plane; its bounds cover
  // the square |x|, |y| < 1.1 over z in [2.5, 3.5]. A blade passing at (0.6, -0.6) crosses the
  // bounds but stays 0.8 m from the band; one passing at (0.6, 0.6) cuts through it.
  struct Lane {
    Vec3 at;
    size_t events;
  };
  for (const Lane lane : {Lane{Vec3(0.6f, -0.6f, 0), 0u}, Lane{Vec3(0.6f, 0.6f, 0), 4u}}) {
    World w;
    w.AddSystem<PhysicsWorld>();
    EventLog log;
    SceneObject& slab = w.CreateObject("Slab");
    slab.GetTransform().SetPosition(Vec3(0, 0, 3));
    slab.GetTransform().SetEulerAngles(Vec3(0, 0, 45));
    slab.AddComponent<BoxCollider>().size = Vec3(3.0f, 0.1f, 1.0f);
    slab.AddComponent<ContactRecorder>(log);
    SceneObject& knife = w.CreateObject("Knife");
    knife.GetTransform().SetPosition(lane.at);
    auto& body = knife.AddComponent<PhysicsBody>();
    body.useGravity = false;
    body.SetVelocity(Vec3(0, 0, 5));
    auto& blade = knife.AddComponent<BoxCollider>();
    blade.size = Vec3(0.1f, 0.1f, 0.2f);
    blade.isTrigger = true;
    knife.AddComponent<ContactRecorder>(log);
    for (int i = 0; i < 45; ++i) w.Step(kFrame);
    EXPECT_EQ(log.size(), lane.events) << "lane (" << lane.at.x << ", " << lane.at.y << ")";
  }
}

TEST_F(PhysicsTest, DisabledOrInactiveCollidersReportNothing) {
  enum class Off { TargetCollider, BladeCollider, TargetObject, TriggerVsTrigger };
  for (Off off : {Off::TargetCollider, Off::BladeCollider, Off::TargetObject,
                  Off::TriggerVsTrigger}) {
    World w;
    w.AddSystem<PhysicsWorld>();
    EventLog log;
    SceneObject& target = w.CreateObject("Target");
    target.GetTransform().SetPosition(kTargetAt);
    auto& box = target.AddComponent<BoxCollider>();
    target.AddComponent<ContactRecorder>(log);
    SceneObject& knife = w.CreateObject("Knife");
    auto& body = knife.AddComponent<PhysicsBody>();
    body.useGravity = false;
    body.SetVelocity(Vec3(0, 0, 5));
    SceneObject& bladeObject = w.CreateObject("Blade", &knife);
    auto& blade = bladeObject.AddComponent<BoxCollider>();
    blade.isTrigger = true;
    blade.size = Vec3(0.1f);
    bladeObject.AddComponent<ContactRecorder>(log);
    switch (off) {
      case Off::TargetCollider: box.SetEnabled(false); break;
      case Off::BladeCollider: blade.SetEnabled(false); break;
      case Off::TargetObject: target.SetActive(false); break;
      case Off::TriggerVsTrigger: box.isTrigger = true; break;
    }
    for (int i = 0; i < 45; ++i) w.Step(kFrame);
    EXPECT_TRUE(log.empty()) << static_cast<int>(off) << ": " << log.front();
  }
}

TEST_F(PhysicsTest, TheTriggersOwnBodyNeverCounts) {
  // A solid collider on the knife body right where its blade trigger sits.
  SceneObject& knife = Knife(Vec3(0.0f), Vec3(0, 0, 1));
  knife.AddComponent<BoxCollider>().size = Vec3(1.0f);
  SceneObject& guard = world.CreateObject("Guard", &knife);
  guard.GetTransform().SetLocalPosition(Vec3(0, 0, 0.3f));
  guard.AddComponent<BoxCollider>().size = Vec3(0.5f);
  Frames(10);
  EXPECT_TRUE(events.empty()) << events.front();
  EXPECT_EQ(physics.TriggerContactCount(), 0u);
}

TEST_F(PhysicsTest, LeavingMidContactEndsAtOnceAndDropsPendingBegins) {
  // Blade and handle enter the target in the same step. The blade's handler switches the
  // target's collider off: the blade's contact ends, the handle's pending begin never arrives.
  SceneObject& target = Box("Target", kTargetAt, Vec3(1.0f));
  SceneObject& knife = Knife(Vec3(0.0f), Vec3(0, 0, 5), /*withHandle=*/true);
  knife.Find("Handle")->GetTransform().SetLocalPosition(Vec3(0, 0.3f, 0.3f));
  knife.Find("Blade")->GetComponent<ContactRecorder>()->onBegin = [&](Collider& other) {
    other.SetEnabled(false);
  };
  Frames(45);
  EXPECT_EQ(events, (EventLog{"Blade.begin:Target@22", "Target.begin:Blade@22",
                              "Blade.end:Target@22", "Target.end:Blade@22"}));
  EXPECT_EQ(target.GetComponent<BoxCollider>()->AttachedBody(), nullptr);
}

TEST_F(PhysicsTest, DestroyedOrDeactivatedSideEndsWithoutHookOnItself) {
  struct Case {
    const char* name;
    std::function<void(World&, SceneObject&)> leave;
    EventLog expected;
  };
  const std::vector<Case> cases = {
      {"destroyed between frames",
       [](World& w, SceneObject& t) { w.Destroy(t); },
       {"Blade.begin:Target@22", "Target.begin:Blade@22", "Blade.end:Target@26"}},
      {"deactivated between frames",
       [](World&, SceneObject& t) { t.SetActive(false); },
       {"Blade.begin:Target@22", "Target.begin:Blade@22", "Blade.end:Target@26"}},
  };
  for (const Case& c : cases) {
    World w;
    w.AddSystem<PhysicsWorld>();
    EventLog log;
    SceneObject& target = w.CreateObject("Target");
    target.GetTransform().SetPosition(kTargetAt);
    target.AddComponent<BoxCollider>();
    target.AddComponent<ContactRecorder>(log);
    SceneObject& knife = w.CreateObject("Knife");
    auto& body = knife.AddComponent<PhysicsBody>();
    body.useGravity = false;
    body.SetVelocity(Vec3(0, 0, 5));
    SceneObject& bladeObject = w.CreateObject("Blade", &knife);
    bladeObject.GetTransform().SetLocalPosition(Vec3(0, 0, 0.3f));
    auto& blade = bladeObject.AddComponent<BoxCollider>();
    blade.isTrigger = true;
    blade.size = Vec3(0.1f, 0.1f, 0.2f);
    bladeObject.AddComponent<ContactRecorder>(log);
    for (int i = 0; i < 25; ++i) w.Step(kFrame);
    c.leave(w, target);
    for (int i = 0; i < 20; ++i) w.Step(kFrame);
    EXPECT_EQ(log, c.expected) << c.name;
  }
}

TEST_F(PhysicsTest, DestroyedInsideTheHandlerEndsAtTheEndOfTheFrame) {
  // Slicing: the blade's handler destroys the target. The handle's begin of the same step is
  // dropped; the blade hears the end before the target is removed, the target hears nothing.
  Box("Target", kTargetAt, Vec3(1.0f));
  SceneObject& knife = Knife(Vec3(0.0f), Vec3(0, 0, 5), /*withHandle=*/true);
  knife.Find("Handle")->GetTransform().SetLocalPosition(Vec3(0, 0.3f, 0.3f));
  knife.Find("Blade")->GetComponent<ContactRecorder>()->onBegin = [&](Collider& other) {
    world.Destroy(other.GetObject());
  };
  Frames(45);
  EXPECT_EQ(events, (EventLog{"Blade.begin:Target@22", "Blade.end:Target@22"}));
  EXPECT_EQ(world.Find("Target"), nullptr);
  EXPECT_EQ(physics.TriggerContactCount(), 0u);
}

// --- Determinism -------------------------------------------------------------------------------

// A scripted session: a spinning knife flies through two targets, boxes tumble onto a table and
// each other. Returns every pose, velocity and event of every frame.
struct Session {
  std::vector<float> state;
  EventLog events;
};

Session RunSession() {
  World w;
  w.AddSystem<PhysicsWorld>();
  Session s;
  auto box = [&](const char* name, Vec3 pos, Vec3 size, Vec3 euler, bool dynamic) -> SceneObject& {
    SceneObject& o = w.CreateObject(name);
    o.GetTransform().SetPosition(pos);
    o.GetTransform().SetEulerAngles(euler);
    if (dynamic) o.AddComponent<PhysicsBody>().mass = 1.5f;
    o.AddComponent<BoxCollider>().size = size;
    o.AddComponent<ContactRecorder>(s.events);
    return o;
  };
  box("Table", Vec3(0, -1, 3), Vec3(6, 1, 6), Vec3(0), false);
  box("TargetA", Vec3(0, 1.2f, 1.5f), Vec3(0.5f), Vec3(0, 30, 10), false);
  box("TargetB", Vec3(0, 2.0f, 3.0f), Vec3(0.6f), Vec3(5, 0, 20), true);
  box("Crate", Vec3(0.2f, 3.0f, 3.1f), Vec3(0.7f, 0.3f, 0.9f), Vec3(40, 10, 5), true);

  SceneObject& knife = w.CreateObject("Knife");
  knife.GetTransform().SetPosition(Vec3(0, -0.3f, 0));
  knife.GetTransform().SetEulerAngles(Vec3(197, 0, 0));
  auto& body = knife.AddComponent<PhysicsBody>();
  body.constraints = 114;
  knife.AddComponent<Spinner>();
  SceneObject& blade = w.CreateObject("Blade", &knife);
  blade.GetTransform().SetLocalPosition(Vec3(0, 0.3f, 0));
  auto& bladeBox = blade.AddComponent<BoxCollider>();
  bladeBox.size = Vec3(0.05f, 0.4f, 0.1f);
  bladeBox.isTrigger = true;
  blade.AddComponent<ContactRecorder>(s.events);

  for (int frame = 0; frame < 150; ++frame) {
    if (frame % 50 == 0) body.SetVelocity(Vec3(0, 6.4f, 2.4f));  // a tap
    w.Step(kFrame);
    for (size_t i = 0; i < w.ActiveScene().RootCount(); ++i) {
      const Transform& t = w.ActiveScene().Root(i)->GetTransform();
      const Vec3 p = t.Position();
      const Quat q = t.Rotation();
      s.state.insert(s.state.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
      if (auto* b = w.ActiveScene().Root(i)->GetComponent<PhysicsBody>()) {
        const Vec3 v = b->Velocity();
        s.state.insert(s.state.end(), {v.x, v.y, v.z});
      }
    }
  }
  return s;
}

TEST(PhysicsDeterminism, IdenticalSessionsGiveIdenticalBits) {
  const Session a = RunSession();
  const Session b = RunSession();
  ASSERT_EQ(a.state.size(), b.state.size());
  EXPECT_EQ(std::memcmp(a.state.data(), b.state.data(), a.state.size() * sizeof(float)), 0);
  EXPECT_EQ(a.events, b.events);
  EXPECT_FALSE(a.events.empty());  // the session does exercise contacts
}

// --- Settings ----------------------------------------------------------------------------------

TEST(PhysicsSettingsTest, ProjectFileGivesTheEngineTiming) {
  const PhysicsSettings s = PhysicsSettings::LoadProject();
  EXPECT_DOUBLE_EQ(s.fixedStep, 0.02);
  EXPECT_EQ(s.gravity, Vec3(0.0f, -9.81f, 0.0f));
  EXPECT_EQ(s.maxStepsPerFrame, 8);
  EXPECT_DOUBLE_EQ(s.maxFrameDelta, 0.333);
  const TimeSettings t = s.ToTimeSettings();
  EXPECT_DOUBLE_EQ(t.fixedStep, 0.02);
  EXPECT_EQ(t.maxStepsPerFrame, 8);
}

TEST(PhysicsSettingsTest, BadMembersKeepTheirDefaultsAndSayWhich) {
  struct Case {
    const char* text;
    const char* logged;  // fragment of the warning, empty for none
  };
  const Case cases[] = {
      {R"({})", ""},
      {R"({"fixedStep":0})", "'fixedStep'"},
      {R"({"fixedStep":"fast"})", "'fixedStep'"},
      {R"({"gravity":[0,-9.81]})", "'gravity'"},
      {R"({"gravity":[0,"down",0]})", "'gravity'"},
      {R"({"maxStepsPerFrame":0})", "'maxStepsPerFrame'"},
      {R"({"maxStepsPerFrame":2.5})", "'maxStepsPerFrame'"},
      {R"({"maxFrameDelta":-1})", "'maxFrameDelta'"},
      // Positive but absurd: a 1e-300 s step once turned physics off and logged every frame.
      {R"({"fixedStep":1e-300})", "'fixedStep' must be a number from 0.001 to 0.1"},
      {R"({"fixedStep":5})", "'fixedStep'"},
      {R"({"maxFrameDelta":1e300})", "'maxFrameDelta'"},
      {R"({"gravity":[0,-1e300,0]})", "'gravity'"},
      {R"([1,2])", "expected a JSON object"},
      {R"({"fixedStep":)", "not valid JSON"},
  };
  const PhysicsSettings defaults;
  for (const Case& c : cases) {
    testing::LogCapture capture;
    const PhysicsSettings s = PhysicsSettings::FromJsonText(c.text);
    EXPECT_EQ(s.fixedStep, defaults.fixedStep) << c.text;
    EXPECT_EQ(s.gravity, defaults.gravity) << c.text;
    EXPECT_EQ(s.maxStepsPerFrame, defaults.maxStepsPerFrame) << c.text;
    EXPECT_EQ(s.maxFrameDelta, defaults.maxFrameDelta) << c.text;
    if (*c.logged) EXPECT_TRUE(capture.Contains(c.logged)) << c.text;
    else EXPECT_TRUE(capture.Lines().empty()) << c.text;
  }
  const PhysicsSettings moon = PhysicsSettings::FromJsonText(R"({"gravity":[0,-1.62,0],"fixedStep":0.01})");
  EXPECT_EQ(moon.gravity, Vec3(0.0f, -1.62f, 0.0f));
  EXPECT_DOUBLE_EQ(moon.fixedStep, 0.01);

  testing::LogCapture capture;
  const PhysicsSettings missing = PhysicsSettings::LoadFile("/nonexistent/engine.json");
  EXPECT_EQ(missing.fixedStep, 0.02);
  EXPECT_TRUE(capture.Contains("/nonexistent/engine.json"));
}

}  // namespace
}  // namespace carvex
