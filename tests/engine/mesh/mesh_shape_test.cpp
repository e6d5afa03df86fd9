// Procedural mesh shapes from template data: every shape builds a valid closed mesh, equal
// settings share one mesh and one default material across many instances, materials written in
// the renderer's list are read (and stay shared until a renderer asks for its own copy), and bad
// settings fall back with a log line.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/mesh/mesh_renderer.h"
#include "engine/mesh/mesh_shape.h"
#include "engine/mesh/mesh_types.h"
#include "engine/scene/world.h"
#include "engine/serial/component_types.h"
#include "engine/serial/template_cache.h"
#include "support/log_capture.h"

namespace carvex {
namespace {

class MeshShapeTest : public ::testing::Test {
 protected:
  MeshShapeTest() { RegisterMeshTypes(ComponentTypes::Default()); }

  /// Instantiates the one-object template whose components are `components` (JSON text).
  SceneObject& Make(const std::string& path, const std::string& components) {
    auto loaded = cache.LoadText(path, R"({"components": [)" + components + "]}");
    EXPECT_TRUE(loaded.Ok()) << loaded.Error().ToString();
    SceneObject* object = cache.Instantiate(path, world);
    EXPECT_NE(object, nullptr) << path;
    return *object;
  }
  static const Mesh& MeshOf(const SceneObject& object) {
    const MeshRenderer* renderer = object.GetComponent<MeshRenderer>();
    EXPECT_NE(renderer, nullptr);
    EXPECT_NE(renderer->GetMesh(), nullptr);
    return *renderer->GetMesh();
  }

  TemplateCache cache;
  World world;
};

TEST_F(MeshShapeTest, EveryShapeBuildsAClosedMeshOfItsSize) {
  struct Case {
    const char* shape;
    const char* settings;
    Vec3 size;  // expected bounds size
  };
  const Case cases[] = {
      {"box", R"("size": [2, 1, 0.5])", {2, 1, 0.5f}},
      {"cylinder", R"("radius": 0.3, "height": 1.2, "segments": 16)", {0.6f, 1.2f, 0.6f}},
      {"sphere", R"("radius": 0.4, "segments": 16, "rings": 8)", {0.8f, 0.8f, 0.8f}},
      {"capsule", R"("radius": 0.25, "height": 1.5, "segments": 12, "rings": 4)", {0.5f, 1.5f, 0.5f}},
      {"torus", R"("radius": 0.5, "tubeRadius": 0.1, "segments": 24, "rings": 8)", {1.2f, 0.2f, 1.2f}},
      {"lathe", R"("profile": [[0, 0], [0.3, 0.1], [0.3, 0.8], [0, 0.9]], "segments": 20)",
       {0.6f, 0.9f, 0.6f}},
      {"extrusion", R"("outline": [[0, 0], [1, 0], [1, 0.5], [0, 0.5]], "depth": 0.2, "bevel": 0.02)",
       {1, 0.5f, 0.2f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    SceneObject& object = Make(std::string("Shapes/") + c.shape + ".prefab",
                               std::string(R"({"type": "MeshShape", "shape": ")") + c.shape + "\", " +
                                   c.settings + "}");
    const Mesh& mesh = MeshOf(object);
    EXPECT_TRUE(mesh.IsValid(true));
    EXPECT_GT(mesh.TriangleCount(), 0u);
    EXPECT_GT(mesh.Volume(), 0.0);
    // Sizes of round shapes fall short of the radius by the polygon's inset, at most a few percent.
    const Vec3 size = mesh.bounds.Size();
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(size[axis], c.size[axis], 0.03f * c.size[axis] + 1e-4f);
  }
}

TEST_F(MeshShapeTest, EqualSettingsShareOneMeshAndOneDefaultMaterial) {
  const size_t before = MeshShape::SharedMeshCount();
  std::vector<SceneObject*> objects;
  {
    // Two templates that differ only in a setting a box does not read share their mesh.
    Make("Share/Crate.prefab", R"({"type": "MeshShape", "size": [0.7, 0.7, 0.7], "color": "#C08040"})");
    Make("Share/CrateToo.prefab", R"({"type": "MeshShape", "size": [0.7, 0.7, 0.7], "radius": 3, "color": "#C08040"})");
    Make("Share/Can.prefab", R"({"type": "MeshShape", "shape": "cylinder", "radius": 0.2, "height": 0.6})");
    Make("Share/Ball.prefab", R"({"type": "MeshShape", "shape": "sphere", "radius": 0.3})");
  }
  const char* paths[] = {"Share/Crate.prefab", "Share/CrateToo.prefab", "Share/Can.prefab", "Share/Ball.prefab"};
  for (int i = 0; i < 200; ++i) objects.push_back(cache.Instantiate(paths[i % 4], world));

  std::set<const Mesh*> meshes;
  std::set<const Material*> materials;
  for (SceneObject* object : objects) {
    const MeshRenderer* renderer = object->GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    ASSERT_EQ(renderer->MaterialCount(), 1u);
    meshes.insert(renderer->GetMesh().get());
    materials.insert(renderer->Materials()[0].get());
  }
  EXPECT_EQ(meshes.size(), 3u);
  EXPECT_EQ(materials.size(), 2u);  // the brown crates' and the white default
  EXPECT_EQ(MeshShape::SharedMeshCount(), before + 3);
  const MeshRenderer& crate = *objects[0]->GetComponent<MeshRenderer>();
  EXPECT_EQ(crate.Materials()[0]->color, Color::FromBytes(0xC0, 0x80, 0x40));

  // A changed setting rebuilt from code gets a mesh of its own; the others keep theirs.
  MeshShape& shape = *objects[0]->GetComponent<MeshShape>();
  shape.size = Vec3(1.0f);
  shape.Rebuild();
  EXPECT_NE(crate.GetMesh().get(), objects[4]->GetComponent<MeshRenderer>()->GetMesh().get());
  EXPECT_NEAR(crate.GetMesh()->bounds.Size().x, 1.0f, 1e-6f);
  EXPECT_NE(shape.SettingsKey(), objects[4]->GetComponent<MeshShape>()->SettingsKey());
}

TEST_F(MeshShapeTest, RendererMaterialsComeFromTheFileAndInstanceOnWrite) {
  const char* renderer = R"({"type": "MeshRenderer", "materials": [
      {"name": "Peel", "color": [1, 0.5, 0, 1], "texture": "Assets/Project/Textures/Slices/Orange.png"},
      {"name": "Flesh", "texture": "Assets/Project/Textures/Slices/Cake.png", "uv": [0, 0, 0.5, 0.5]}]},
      {"type": "MeshShape", "shape": "sphere", "color": "#00FF00"})";
  SceneObject& a = Make("Mat/Orange.prefab", renderer);
  SceneObject& b = *cache.Instantiate("Mat/Orange.prefab", world);

  MeshRenderer& ra = *a.GetComponent<MeshRenderer>();
  MeshRenderer& rb = *b.GetComponent<MeshRenderer>();
  ASSERT_EQ(ra.MaterialCount(), 2u);  // the file's list; no default material added
  EXPECT_EQ(ra.Materials()[0]->name, "Peel");
  EXPECT_EQ(ra.Materials()[0]->color, Color(1, 0.5f, 0, 1));
  EXPECT_EQ(ra.Materials()[0]->mainTexture, "Assets/Project/Textures/Slices/Orange.png");
  EXPECT_FALSE(ra.Materials()[0]->textureRegion.has_value());
  ASSERT_TRUE(ra.Materials()[1]->textureRegion.has_value());
  EXPECT_EQ(ra.Materials()[1]->textureRegion->max, Vec2(0.5f, 0.5f));
  EXPECT_EQ(ra.Materials()[1]->color, Color::White());
  EXPECT_EQ(ra.Materials()[1].get(), rb.Materials()[1].get());  // instances share the template's

  Material* own = ra.MaterialInstance(1);
  ASSERT_NE(own, nullptr);
  own->mainTexture = "Assets/Project/Textures/Slices/Apple.png";
  EXPECT_TRUE(ra.IsInstanced(1));
  EXPECT_FALSE(rb.IsInstanced(1));
  EXPECT_EQ(rb.Materials()[1]->mainTexture, "Assets/Project/Textures/Slices/Cake.png");
}

TEST_F(MeshShapeTest, BadSettingsFallBackWithALogLine) {
  testing::LogCapture log;
  SceneObject& blob = Make("Bad/Blob.prefab", R"({"type": "MeshShape", "shape": "blob", "size": [1, 2, 3]})");
  EXPECT_TRUE(log.Contains("unknown shape 'blob'"));
  EXPECT_NEAR(MeshOf(blob).bounds.Size().z, 3.0f, 1e-6f);  // a box of the given size

  SceneObject& flat = Make("Bad/Flat.prefab", R"({"type": "MeshShape", "shape": "lathe", "profile": [[0, 0]]})");
  EXPECT_EQ(MeshOf(flat).TriangleCount(), 0u);  // an empty mesh, logged by the builder

  auto wrong = cache.LoadText("Bad/Material.prefab",
                              R"({"components": [{"type": "MeshRenderer", "materials": [{"uv": [0, 1]}]}]})");
  // A region needs four numbers: the file is refused, naming the member.
  ASSERT_FALSE(wrong.Ok());
  EXPECT_NE(wrong.Error().ToString().find("/components/0/materials/0/uv"), std::string::npos)
      << wrong.Error().ToString();
}

}  // namespace
}  // namespace carvex
