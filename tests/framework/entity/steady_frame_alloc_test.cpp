// A steady frame of the resource and entity managers — nothing loading, entities shown and
// updated — allocates nothing on the heap.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/paths.h"
#include "engine/scene/world.h"
#include "framework/entity/entity_manager.h"
#include "framework/event/event_pool.h"
#include "framework/resource/resource_manager.h"
#include "support/allocation_counter.h"

namespace carvex {
namespace {

// Entity logic whose state moves only in OnUpdate, at 90 units per elapsed second, so a nonzero
// turned proves that updates reached it.
class Spinner : public EntityLogic {
 public:
  float turned = 0.0f;

 protected:
  void OnUpdate(float elapsed, float) override { turned += elapsed * 90.0f; }
};

TEST(SteadyFrame, ResourceAndEntityManagersAllocateNothing) {
  std::string pattern = (std::filesystem::temp_directory_path() / "carvex-steady-XXXXXX").string();
  // mkdtemp rewrites the X characters in place, so the pattern must be a writable string, not a
  // literal.
  const std::string root = mkdtemp(pattern.data());
  const std::string previous = Paths::AssetRoot();
  Paths::SetAssetRoot(root);
  std::filesystem::create_directories(root + "/Assets");
  std::ofstream(root + "/Assets/Fx.prefab") << R"({"name": "Fx", "children": [{"name": "Spark"}]})";

  {
    // The inner scope destroys the world before the asset root is restored and the folder is
    // deleted.
    World world;
    world.CreateObject("Event").AddComponent<EventPool>();
    world.CreateObject("Resource").AddComponent<ResourceManager>();
    auto& entities = world.CreateObject("Entity").AddComponent<EntityManager>();
    entities.AddEntityGroup("Effect");
    entities.ShowEntity<Spinner>(1, "Assets/Fx.prefab", "Effect");
    entities.ShowEntity<Spinner>(2, "Assets/Fx.prefab", "Effect");
    for (int i = 0; i < 10; ++i) world.Step(1.0 / 60.0);  // loads, shows, events delivered
    ASSERT_EQ(entities.EntityCount(), 2);

    // Counting starts only after the ten warm-up frames, because loading and showing may allocate.
    testing::AllocationScope allocations;
    for (int i = 0; i < 60; ++i) world.Step(1.0 / 60.0);
    EXPECT_EQ(allocations.Count(), 0u);
    // Without this, an entity whose logic never ran could also pass with zero allocations.
    EXPECT_GT(static_cast<Spinner*>(entities.GetEntity(1)->Logic())->turned, 0.0f);
  }
  Paths::SetAssetRoot(previous);
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace carvex
