// Target slicing in a headless world with 0.02 s physics steps: where the plane passes (the
// blade's x, the target's origin, always parallel to the world Y-Z plane), where the halves go
// and how they move, the cut-face textures picked per half, a target that can no longer be
// touched, a plane that misses, and the two rotators.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/trace.h"
#include "engine/mesh/mesh_builder.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"
#include "engine/serial/component_types.h"
#include "engine/serial/json.h"
#include "engine/serial/read_context.h"
#include "framework/registry/component_registry.h"
#include "game/gameplay/game_mgr.h"
#include "game/gameplay/gameplay_types.h"
#include "game/gameplay/knife_target.h"
#include "game/gameplay/level_types.h"
#include "game/gameplay/target_rotator.h"
#include "game/gameplay/tes_tr_otat.h"
#include "game/progress/player_service.h"
#include "support/log_capture.h"

namespace {

using carvex::Json;
using carvex::SceneObject;
using carvex::Vec3;

constexpr double kFrame = 0.02;
constexpr float kCutTolerance = 1e-4f;

/// Sets fields through the registered descriptor, as a template would.
void ReadFields(carvex::Component& component, const Json& values) {
  const carvex::ComponentType* type = carvex::ComponentTypes::Default().TypeOf(component);
  ASSERT_NE(type, nullptr);
  carvex::ReadContext ctx(carvex::ComponentTypes::Default(), nullptr);
  ASSERT_TRUE(type->Read(component, values, ctx)) << ctx.Error().ToString();
}

/// Records the tags of the colliders its trigger begins to touch.
class TouchProbe : public carvex::Component {
 public:
  std::vector<std::string> touched;

 protected:
  void OnTriggerBegin(carvex::Collider& other) override { touched.push_back(other.GetObject().Tag()); }
};

/// Smallest and largest world x over the vertices of an object's mesh.
std::pair<float, float> WorldXRange(const SceneObject& object) {
  const auto* renderer = object.GetComponent<carvex::MeshRenderer>();
  EXPECT_TRUE(renderer && renderer->GetMesh());
  const carvex::Mat4 toWorld = object.GetTransform().LocalToWorld();
  float lo = 1e9f, hi = -1e9f;
  for (const Vec3& p : renderer->GetMesh()->positions) {
    const float x = (toWorld * carvex::Vec4(p, 1.0f)).x;
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  }
  return {lo, hi};
}

class KnifeTargetTest : public ::testing::Test {
 protected:
  KnifeTargetTest() {
    RegisterGameplayTypes(carvex::ComponentTypes::Default());
    RegisterTargetAndLevelTypes(carvex::ComponentTypes::Default());
    PlayerService::Instance().ResetRunState();
    // The registry names the running world, where GameMgr::Instance looks.
    carvex::ComponentRegistry::Of(world).MakeCurrent();
    world.AddSystem<carvex::PhysicsWorld>();
    mgr = &world.CreateObject("GameMgr").AddComponent<GameMgr>();
    station = &world.CreateObject("GameObjTransferStation");
    mgr->GameObjTransferStation.Reset(station);
  }

  /// A target like the tables carry: a tagged one-metre box with a collider, a one-material renderer and a
  /// body (dynamic but weightless here, so that making it kinematic shows), stepped once so its
  /// first frame has run.
  KnifeTarget& AddTarget(const Json& fields, const Vec3& position, const Vec3& euler = Vec3(0.0f)) {
    // Named apart, so that halves left in the station by earlier cuts are not mistaken.
    SceneObject& object = world.CreateObject("Apple" + std::to_string(++targets_));
    object.SetTag("KnifeTarget");
    object.GetTransform().SetPosition(position);
    object.GetTransform().SetEulerAngles(euler);
    object.AddComponent<carvex::BoxCollider>().size = Vec3(1.0f);
    auto& renderer = object.AddComponent<carvex::MeshRenderer>();
    renderer.SetMesh(std::make_shared<const carvex::Mesh>(carvex::MakeBox({.size = Vec3(1.0f)})));
    carvex::Material skin;
    skin.name = "Skin";
    renderer.AddMaterial(std::make_shared<const carvex::Material>(skin));
    object.AddComponent<carvex::PhysicsBody>().useGravity = false;
    auto& target = object.AddComponent<KnifeTarget>();
    ReadFields(target, fields);
    Step();
    return target;
  }

  /// The half named `suffix` ("_upper", "_lower") of `target`, under the target or the station.
  SceneObject* Half(const KnifeTarget& target, const std::string& suffix) const {
    const std::string name = target.Name() + suffix;
    for (SceneObject* parent : {&target.GetObject(), station})
      for (size_t i = 0; i < parent->ChildCount(); ++i)
        if (parent->Child(i)->Name() == name) return parent->Child(i);
    return nullptr;
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world.Step(kFrame);
  }

  carvex::World world;
  GameMgr* mgr = nullptr;
  SceneObject* station = nullptr;

 private:
  int targets_ = 0;
};

TEST_F(KnifeTargetTest, ThePlaneStandsAcrossTheFlightPathAtTheBladeOrTheTargetOrigin) {
  struct Case {
    const char* name;
    const char* slicePos;
    Vec3 position, euler, touch;
    float planeX;
  };
  const Case cases[] = {
      {"blade at x 0.3", "KnifePos", {0, 0, 5}, {0, 0, 0}, {0.3f, 0.1f, 5}, 0.3f},
      {"exact half", "AccurateHalf", {0.1f, 0, 5}, {0, 0, 0}, {0.3f, 0.1f, 5}, 0.1f},
      {"rotated target", "KnifePos", {0, 0, 5}, {25, 35, 20}, {0.05f, 0, 5}, 0.05f},
      {"rotated exact half", "AccurateHalf", {0.1f, 0, 5}, {0, 45, 30}, {-0.2f, 0, 5}, 0.1f},
  };
  std::vector<std::string> trace;
  struct TraceGuard {
    ~TraceGuard() { carvex::Trace::SetWriter({}); }
  } guard;
  carvex::Trace::SetWriter([&](const std::string& line) { trace.push_back(line); });
  float z = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each target stands apart from the halves of the ones before (they stay in the station).
    KnifeTarget& target = AddTarget({{"_SlicePosTypes", c.slicePos}, {"_DropTypes", "SceneTransfer"}},
                                    c.position + Vec3(0, 0, z), c.euler);
    z += 5.0f;
    ASSERT_TRUE(target.SliceOff(c.touch + Vec3(0, 0, z - 5.0f)));
    // The trace line carries the points the blade fired for the cut, and where the plane passed.
    target.TraceSlice(2, 1);
    SceneObject* upper = Half(target, "_upper");
    SceneObject* lower = Half(target, "_lower");
    ASSERT_TRUE(upper && lower);
    // Both halves meet in the world plane x = planeX, whatever the target's rotation: the upper
    // half (on the +X side) starts there, the lower half ends there.
    const auto [upperLo, upperHi] = WorldXRange(*upper);
    const auto [lowerLo, lowerHi] = WorldXRange(*lower);
    EXPECT_NEAR(upperLo, c.planeX, kCutTolerance);
    EXPECT_NEAR(lowerHi, c.planeX, kCutTolerance);
    EXPECT_GT(upperHi, c.planeX);
    EXPECT_LT(lowerLo, c.planeX);
    // The halves stand where the target stands.
    EXPECT_EQ(upper->GetTransform().Position(), target.GetTransform().Position());
    EXPECT_EQ(lower->GetTransform().Rotation(), target.GetTransform().Rotation());
    world.Destroy(target.GetObject());
    Step();
  }
  auto slice = std::find_if(trace.begin(), trace.end(),
                            [](const std::string& line) { return line.find("\"slice\"") != std::string::npos; });
  ASSERT_NE(slice, trace.end());
  const Json first = Json::parse(*slice);
  EXPECT_EQ(first["kind"], "slice");
  EXPECT_EQ(first["target"], "Apple1");
  EXPECT_EQ(first["combo"], 2);
  EXPECT_EQ(first["flightCuts"], 1);
  EXPECT_NEAR(first["plane"][0].get<float>(), 0.3f, 1e-6f);
}

TEST_F(KnifeTargetTest, ExplosionTypesGiveTheHalvesTheirVelocities) {
  struct Case {
    Json type;
    Vec3 upper, lower;
  };
  const Case cases[] = {
      {"Horizontal_S", {5, 0, 0}, {0, 0, 0}},
      {"Horizontal_L", {7, 0, 0}, {0, 0, 0}},
      {"Vertical", {4, 12, 0}, {-3, 12, 0}},
      {9, {4, 12, 0}, {-3, 12, 0}},  // any other value throws like Vertical
  };
  float z = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type.dump());
    KnifeTarget& target = AddTarget({{"_ExplosionTypes", c.type}, {"_DropTypes", "SceneTransfer"}},
                                    Vec3(0, 0, z += 5.0f));
    target.SliceOff(target.GetTransform().Position());
    auto* upper = Half(target, "_upper")->GetComponent<carvex::PhysicsBody>();
    auto* lower = Half(target, "_lower")->GetComponent<carvex::PhysicsBody>();
    ASSERT_TRUE(upper && lower);
    EXPECT_EQ(upper->Velocity(), c.upper);
    EXPECT_EQ(lower->Velocity(), c.lower);
    for (auto* body : {upper, lower}) {
      EXPECT_FALSE(body->isKinematic);
      EXPECT_TRUE(body->useGravity);
    }
    Step();
    EXPECT_LT(lower->Velocity().y, c.lower.y);  // gravity pulls even the half left at rest
  }
}

TEST_F(KnifeTargetTest, DropTypesDecideWhereTheHalvesGo) {
  struct Case {
    Json drop;
    bool upperToStation, lowerToStation, lowerKinematic;
  };
  const Case cases[] = {
      {"complete", false, false, false},
      {"Half", true, false, true},
      {"SceneTransfer", true, true, false},
      {5, false, false, false},  // any other value behaves as complete
  };
  float z = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drop.dump());
    KnifeTarget& target = AddTarget({{"_DropTypes", c.drop}, {"_ExplosionTypes", "Vertical"}},
                                    Vec3(0, 0, z += 5.0f), Vec3(0, 30, 0));
    const Vec3 place = target.GetTransform().Position();
    const carvex::Quat turn = target.GetTransform().Rotation();
    target.SliceOff(place + Vec3(0.1f, 0, 0));
    SceneObject* upper = Half(target, "_upper");
    SceneObject* lower = Half(target, "_lower");
    ASSERT_TRUE(upper && lower);
    EXPECT_EQ(upper->Parent(), c.upperToStation ? station : &target.GetObject());
    EXPECT_EQ(lower->Parent(), c.lowerToStation ? station : &target.GetObject());
    EXPECT_EQ(lower->GetComponent<carvex::PhysicsBody>()->isKinematic, c.lowerKinematic);
    EXPECT_TRUE(target.rb->isKinematic);
    for (SceneObject* half : {upper, lower}) {
      EXPECT_EQ(half->Tag(), "Untagged");  // the blade and the handle ignore halves
      const auto* box = half->GetComponent<carvex::BoxCollider>();
      ASSERT_NE(box, nullptr);
      EXPECT_FALSE(box->isTrigger);
      const carvex::Bounds& bounds = half->GetComponent<carvex::MeshRenderer>()->GetMesh()->bounds;
      EXPECT_EQ(box->size, bounds.Size());
      EXPECT_EQ(box->center, bounds.Center());
    }

    Step(25);
    const Vec3 upperVelocity = upper->GetComponent<carvex::PhysicsBody>()->Velocity();
    EXPECT_GT(upperVelocity.y, 0.0f);  // thrown up at 12, half a second of gravity later
    if (c.lowerKinematic) {
      // Exactly where the target stands, turned as it is, while the upper half flies: the same
      // pose as its parent, the target (world rotations of children are re-normalised, so
      // they agree to rounding).
      EXPECT_EQ(lower->GetTransform().Position(), place);
      EXPECT_EQ(lower->GetTransform().LocalPosition(), Vec3(0.0f));
      EXPECT_EQ(lower->GetTransform().LocalRotation(), carvex::QuatIdentity());
      EXPECT_NEAR(std::abs(glm::dot(lower->GetTransform().Rotation(), turn)), 1.0f, 1e-6f);
    } else {
      EXPECT_GT(lower->GetTransform().Position().y, place.y + 1.0f);
    }
  }
}

TEST_F(KnifeTargetTest, EachHalfPicksItsCutFaceTextureOnItsOwn) {
  carvex::Random::Global().Seed(11);
  const std::vector<std::string> textures = {"Assets/Project/Textures/Slices/Cake.png",
                                             "Assets/Project/Textures/Slices/Bread.png",
                                             "Assets/Project/Textures/Slices/Orange.png"};
  const Json fields = {{"SliceMat", {{"name", "Cut"}, {"texture", "Assets/Project/Textures/Slices/Apple.png"}}},
                       {"SliceTextures", textures},
                       {"_DropTypes", "SceneTransfer"}};
  std::set<std::string> seen;
  int samePairs = 0, differentPairs = 0;
  std::shared_ptr<const carvex::Material> sliceMat;
  for (int i = 0; i < 24; ++i) {
    KnifeTarget& target = AddTarget(fields, Vec3(0, 0, 5.0f * i));
    sliceMat = target.SliceMat;
    target.SliceOff(target.GetTransform().Position());
    std::string picked[2];
    int k = 0;
    for (const char* suffix : {"_upper", "_lower"}) {
      auto* renderer = Half(target, suffix)->GetComponent<carvex::MeshRenderer>();
      ASSERT_EQ(renderer->MaterialCount(), 2u);  // the target's material, then the cut face's
      EXPECT_EQ(renderer->Materials()[0]->name, "Skin");
      EXPECT_FALSE(renderer->IsInstanced(0));
      EXPECT_TRUE(renderer->IsInstanced(1));
      EXPECT_EQ(renderer->Materials()[1]->name, "Cut");
      picked[k] = renderer->Materials()[1]->mainTexture;
      EXPECT_NE(std::find(textures.begin(), textures.end(), picked[k]), textures.end()) << picked[k];
      seen.insert(picked[k++]);
    }
    (picked[0] == picked[1] ? samePairs : differentPairs)++;
  }
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_GT(samePairs, 0);
  EXPECT_GT(differentPairs, 0);
  EXPECT_EQ(sliceMat->mainTexture, "Assets/Project/Textures/Slices/Apple.png");  // shared one untouched

  // Without a cut-face material the halves keep the target's one material and no texture moves.
  KnifeTarget& plain = AddTarget({{"SliceTextures", textures}}, Vec3(0, 0, -10));
  plain.SliceOff(plain.GetTransform().Position());
  auto* renderer = Half(plain, "_upper")->GetComponent<carvex::MeshRenderer>();
  ASSERT_EQ(renderer->MaterialCount(), 1u);
  EXPECT_FALSE(renderer->IsInstanced(0));
  EXPECT_EQ(renderer->Materials()[0]->mainTexture, "");
}

TEST_F(KnifeTargetTest, ACutTargetHidesAndCannotBeTouchedAgain) {
  KnifeTarget& target = AddTarget({{"_DropTypes", "Half"}}, Vec3(0, 0, 5));
  SceneObject& blade = world.CreateObject("Blade");
  blade.AddComponent<carvex::BoxCollider>().isTrigger = true;
  auto& probe = blade.AddComponent<TouchProbe>();
  blade.GetTransform().SetPosition(Vec3(0, 0, 5));
  Step();
  ASSERT_EQ(probe.touched, std::vector<std::string>{"KnifeTarget"});

  target.SliceOff(blade.GetTransform().Position());
  EXPECT_FALSE(target.GetComponent<carvex::MeshRenderer>()->Enabled());
  EXPECT_FALSE(target.GetComponent<carvex::BoxCollider>()->Enabled());
  // A second pass of the blade through the same spot meets no target collider (only halves).
  probe.touched.clear();
  blade.GetTransform().SetPosition(Vec3(0, 5, 5));
  Step();
  blade.GetTransform().SetPosition(Vec3(0, 0, 5));
  Step(3);
  EXPECT_EQ(std::count(probe.touched.begin(), probe.touched.end(), "KnifeTarget"), 0);
}

TEST_F(KnifeTargetTest, APlaneThatMissesLeavesTheTargetWhole) {
  KnifeTarget& target = AddTarget({{"_SlicePosTypes", "KnifePos"}}, Vec3(0, 0, 5));
  const size_t objects = world.ObjectCount();
  carvex::testing::LogCapture log;
  EXPECT_FALSE(target.SliceOff(Vec3(2.0f, 0, 5)));  // the box spans x -0.5..0.5
  EXPECT_TRUE(log.Contains("misses 'Apple1'"));
  EXPECT_EQ(world.ObjectCount(), objects);
  EXPECT_EQ(station->ChildCount(), 0u);
  EXPECT_TRUE(target.GetComponent<carvex::MeshRenderer>()->Enabled());
  EXPECT_TRUE(target.GetComponent<carvex::BoxCollider>()->Enabled());
  EXPECT_FALSE(target.rb->isKinematic);
}

TEST_F(KnifeTargetTest, RotatorsTurnAboutTheirOwnAxes) {
  SceneObject& spinner = world.CreateObject("Spinner");
  ReadFields(spinner.AddComponent<TargetRotator>(), {{"RotatorVector3Speed", {0, 90, 0}}});
  SceneObject& tester = world.CreateObject("Tester");
  tester.GetTransform().SetEulerAngles(Vec3(0, 90, 0));
  tester.AddComponent<TESTrOTAT>();
  Step(50);  // one second: 50 physics steps and 50 frames of 0.02 s

  auto near = [](const carvex::Quat& a, const carvex::Quat& b) {
    return std::abs(std::abs(glm::dot(a, b)) - 1.0f) < 1e-5f;
  };
  EXPECT_TRUE(near(spinner.GetTransform().Rotation(), carvex::Euler(0, 90, 0)));
  // 60 degrees about its own X axis, which the starting turn pointed along world -Z.
  EXPECT_TRUE(near(tester.GetTransform().Rotation(), carvex::Euler(0, 90, 0) * carvex::Euler(60, 0, 0)));
}

}  // namespace
