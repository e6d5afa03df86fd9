/*
 * Checks how renderers share materials until one of them asks for its own copy, and how slicing a
 * scene object adds two objects that take over its pose and materials. The slicing tests start
 * from a fixture holding one posed, scaled sphere, and compare the halves with that source and
 * with the world's object count. A slice that fails must leave that count as it was.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/mesh/mesh_builder.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/mesh/slice_object.h"
#include "engine/scene/world.h"
#include "mesh_checks.h"
#include "support/log_capture.h"

namespace carvex {
namespace {

// Each call makes a new object, and the tests compare materials by pointer, so equal names do not
// make equal materials.
std::shared_ptr<const Material> MakeMaterial(const char* name, const char* texture = "") {
  return std::make_shared<const Material>(Material{name, Color::White(), texture, std::nullopt});
}

TEST(MeshRenderer, InstancesCopyOnFirstWriteAndStayPrivate) {
  World world;
  auto shared = MakeMaterial("Skin", "Assets/Project/Textures/Skin.png");
  MeshRenderer& a = world.CreateObject("a").AddComponent<MeshRenderer>();
  MeshRenderer& b = world.CreateObject("b").AddComponent<MeshRenderer>();
  a.SetMaterials({shared});
  b.SetMaterials({shared});

  Material* mine = a.MaterialInstance(0);
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(a.MaterialInstance(0), mine);  // made once
  mine->mainTexture = "Assets/Project/Textures/Cut.png";
  EXPECT_EQ(a.Materials()[0]->mainTexture, "Assets/Project/Textures/Cut.png");
  EXPECT_EQ(b.Materials()[0]->mainTexture, "Assets/Project/Textures/Skin.png");
  EXPECT_EQ(shared->mainTexture, "Assets/Project/Textures/Skin.png");
  EXPECT_TRUE(a.IsInstanced(0));
  EXPECT_FALSE(b.IsInstanced(0));

  // Submeshes past the list draw with its last material.
  EXPECT_EQ(b.SubmeshMaterial(3), shared.get());
  // Drawing past the list falls back to the last material, but asking for an instance there does
  // not: index 1 of a one-entry list gives null and a log line.
  testing::LogCapture log;
  EXPECT_EQ(b.MaterialInstance(1), nullptr);
  EXPECT_TRUE(log.Contains("material instance 1 requested"));
}

class SliceObjectTest : public ::testing::Test {
 protected:
  // Members are built in declaration order: world exists when source is created from it, and skin
  // is set before this body hands it to the renderer.
  SliceObjectTest() : source(world.CreateObject("Apple")) {
    source.GetTransform().SetPosition({1, 2, 3});
    source.GetTransform().SetRotation(Euler(0, 30, 15));
    source.GetTransform().SetLocalScale({2, 2, 2});
    renderer = &source.AddComponent<MeshRenderer>();
    // Radius 0.5 under the scale of 2 gives a world radius of 1 round (1, 2, 3), so x runs from
    // about 0 to 2: planes at 1 and 1.2 cut, one at 5 misses.
    renderer->SetMesh(std::make_shared<const Mesh>(MakeSphere({.radius = 0.5f})));
    renderer->SetMaterials({skin});
  }

  World world;
  SceneObject& source;
  MeshRenderer* renderer;
  std::shared_ptr<const Material> skin = MakeMaterial("Skin");
  std::shared_ptr<const Material> flesh = MakeMaterial("Flesh");
};

TEST_F(SliceObjectTest, HalvesSitAtTheSourcePoseWithItsMaterialsThenTheCutMaterial) {
  const size_t objectsBefore = world.ObjectCount();
  auto halves = SliceObject(source, {1.2f, 0, 0}, {1, 0, 0}, flesh);
  ASSERT_TRUE(halves);
  EXPECT_EQ(world.ObjectCount(), objectsBefore + 2);
  for (SceneObject* half : {halves->upper, halves->lower}) {
    ASSERT_NE(half, nullptr);
    const Transform& t = half->GetTransform();
    EXPECT_LT(glm::length(t.Position() - Vec3(1, 2, 3)), 1e-5f);
    // The absolute value is needed because q and -q are the same rotation.
    EXPECT_GT(std::abs(glm::dot(t.Rotation(), source.GetTransform().Rotation())), 1 - 1e-6f);
    EXPECT_EQ(t.LossyScale(), Vec3(2));
    const MeshRenderer* r = half->GetComponent<MeshRenderer>();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->MaterialCount(), 2u);
    EXPECT_EQ(r->Materials()[0], skin);
    EXPECT_EQ(r->Materials()[1], flesh);
    EXPECT_EQ(r->GetMesh()->submeshes.size(), 2u);
    EXPECT_EQ(testing::ClosureProblem(*r->GetMesh()), "");
  }
  EXPECT_EQ(halves->upper->Name(), "Apple_upper");
  EXPECT_EQ(halves->lower->Name(), "Apple_lower");
  // The upper half is the part beyond world x = 1.2: everything of it lies there.
  const Transform& ut = halves->upper->GetTransform();
  // Goes back to world space through the half's own transform, so a wrong pose fails here as well
  // as a wrong mesh.
  for (const Vec3& p : halves->upper->GetComponent<MeshRenderer>()->GetMesh()->positions)
    ASSERT_GE(ut.TransformPoint(p).x, 1.2f - 1e-4f);
  // The halves' cut-face materials are instanced independently.
  halves->upper->GetComponent<MeshRenderer>()->MaterialInstance(1)->mainTexture = "A.png";
  EXPECT_EQ(halves->lower->GetComponent<MeshRenderer>()->Materials()[1]->mainTexture, "");
  EXPECT_EQ(flesh->mainTexture, "");
}

TEST_F(SliceObjectTest, WithoutCutMaterialOrMissingTheMesh) {
  auto halves = SliceObject(source, {1, 2, 3}, {1, 0, 0});
  ASSERT_TRUE(halves);
  // The mesh still has its cap submesh, which then draws with the last material in the list, here
  // the skin.
  EXPECT_EQ(halves->upper->GetComponent<MeshRenderer>()->MaterialCount(), 1u);

  // Counted anew, since the cut above has already added its halves.
  const size_t objectsBefore = world.ObjectCount();
  EXPECT_FALSE(SliceObject(source, {5, 0, 0}, {1, 0, 0}, flesh));
  EXPECT_EQ(world.ObjectCount(), objectsBefore);

  testing::LogCapture log;
  EXPECT_FALSE(SliceObject(world.CreateObject("Bare"), {0, 0, 0}, {1, 0, 0}));
  EXPECT_TRUE(log.Contains("cannot slice Bare: no mesh renderer"));
}

}  // namespace
}  // namespace carvex
