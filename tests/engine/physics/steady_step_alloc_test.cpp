// Counts heap allocations of a steady stretch of frames, Bullet's own included: its allocator
// would bypass operator new, so this program sends it through the counted one.
#include <gtest/gtest.h>

#include <new>

#include <LinearMath/btAlignedAllocator.h>

#include "engine/physics/box_collider.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"
#include "support/allocation_counter.h"

namespace {

// Bullet's allocations go through the counted operator new, so one AllocationScope sees them.
void* BulletAllocate(size_t size) { return ::operator new(size, std::nothrow); }
void BulletFree(void* p) { ::operator delete(p); }

// Installed before any Bullet object exists in this program.
const bool kBulletHooked = (btAlignedAllocSetCustom(&BulletAllocate, &BulletFree), true);

}  // namespace

namespace carvex {
namespace {

class Spin : public Component {
 protected:
  void OnPhysicsStep(float dt) override { GetTransform().Rotate(Vec3(dt * 490.0f, 0, 0)); }
};

class Listener : public Component {
 public:
  int begins = 0, ends = 0;

 protected:
  void OnTriggerBegin(Collider&) override { ++begins; }
  void OnTriggerEnd(Collider&) override { ++ends; }
};

TEST(SteadyStep, KnifeFlightAllocatesNothingAfterWarmUp) {
  ASSERT_TRUE(kBulletHooked);
  World world;
  world.AddSystem<PhysicsWorld>();
  auto staticBox = [&](const char* name, Vec3 pos, Vec3 size) {
    SceneObject& o = world.CreateObject(name);
    o.GetTransform().SetPosition(pos);
    o.AddComponent<BoxCollider>().size = size;
  };
  staticBox("Table", Vec3(0, -1.0f, 4), Vec3(3, 1, 3));
  staticBox("Ground", Vec3(0, -9, 0), Vec3(40, 1, 40));
  staticBox("Target", Vec3(0, 1.7f, 1.2f), Vec3(0.6f));
  // A dynamic half hovering further along the path (its shape is a compound child).
  SceneObject& floating = world.CreateObject("Floating");
  floating.GetTransform().SetPosition(Vec3(0, 1.55f, 2.2f));
  floating.AddComponent<PhysicsBody>().useGravity = false;
  floating.AddComponent<BoxCollider>().size = Vec3(0.5f);
  // Two halves already resting on the table, one on the other.
  for (int i = 0; i < 2; ++i) {
    SceneObject& half = world.CreateObject(i ? "HalfB" : "HalfA");
    half.GetTransform().SetPosition(Vec3(1.0f, -0.25f + 0.5f * i, 4));
    half.AddComponent<PhysicsBody>();
    half.AddComponent<BoxCollider>().size = Vec3(0.5f);
  }

  SceneObject& knife = world.CreateObject("Knife");
  knife.GetTransform().SetPosition(Vec3(0, -0.2f, 0));
  auto& body = knife.AddComponent<PhysicsBody>();
  body.constraints = PhysicsBody::kFreezePositionX | PhysicsBody::kFreezeRotation;
  knife.AddComponent<Spin>();
  Listener* blade = nullptr;
  for (int i = 0; i < 2; ++i) {
    SceneObject& part = world.CreateObject(i ? "Handle" : "Blade", &knife);
    part.GetTransform().SetLocalPosition(Vec3(0, i ? -0.15f : 0.2f, 0));
    auto& box = part.AddComponent<BoxCollider>();
    box.size = Vec3(0.05f, 0.3f, 0.08f);
    box.isTrigger = true;
    auto& listener = part.AddComponent<Listener>();
    if (i == 0) blade = &listener;
  }

  // Warm-up: a first flight through both targets, so every pool and cache has seen contacts.
  body.SetVelocity(Vec3(0, 6.4f, 2.4f));
  for (int i = 0; i < 60; ++i) world.Step(0.02);
  const int warmUpBegins = blade->begins;
  ASSERT_EQ(warmUpBegins, 2);

  // The same flight again, measured from its second frame (the relaunch itself is a move).
  knife.GetTransform().SetPosition(Vec3(0, -0.2f, 0));
  floating.GetTransform().SetPosition(Vec3(0, 1.55f, 2.2f));
  floating.GetComponent<PhysicsBody>()->SetVelocity(Vec3(0.0f));
  body.SetVelocity(Vec3(0, 6.4f, 2.4f));
  world.Step(0.02);
  testing::AllocationScope allocations;
  for (int i = 0; i < 59; ++i) world.Step(0.02);
  EXPECT_EQ(allocations.Count(), 0u);
  EXPECT_EQ(blade->begins, 2 * warmUpBegins);  // the measured flight cut through both again
}

}  // namespace
}  // namespace carvex
