// A steady frame of the resource and entity managers — nothing loading, entities shown and
// updated — allocates nothing on the heap. This program's operator new counts allocations.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "engine/core/paths.h"
#include "engine/scene/world.h"
#include "framework/entity/entity_manager.h"
#include "framework/event/event_pool.h"
#include "framework/resource/resource_manager.h"

namespace {
thread_local size_t t_allocations = 0;

void* Allocate(std::size_t size) {
  ++t_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace carvex {
namespace {

class Spinner : public EntityLogic {
 public:
  float turned = 0.0f;

 protected:
  void OnUpdate(float elapsed, float) override { turned += elapsed * 90.0f; }
};

TEST(SteadyFrame, ResourceAndEntityManagersAllocateNothing) {
  std::string pattern = (std::filesystem::temp_directory_path() / "carvex-steady-XXXXXX").string();
  const std::string root = mkdtemp(pattern.data());
  const std::string previous = Paths::AssetRoot();
  Paths::SetAssetRoot(root);
  std::filesystem::create_directories(root + "/Assets");
  std::ofstream(root + "/Assets/Fx.prefab") << R"({"name": "Fx", "children": [{"name": "Spark"}]})";

  {
    World world;
    world.CreateObject("Event").AddComponent<EventPool>();
    world.CreateObject("Resource").AddComponent<ResourceManager>();
    auto& entities = world.CreateObject("Entity").AddComponent<EntityManager>();
    entities.AddEntityGroup("Effect");
    entities.ShowEntity<Spinner>(1, "Assets/Fx.prefab", "Effect");
    entities.ShowEntity<Spinner>(2, "Assets/Fx.prefab", "Effect");
    for (int i = 0; i < 10; ++i) world.Step(1.0 / 60.0);  // loads, shows, events delivered
    ASSERT_EQ(entities.EntityCount(), 2);

    const size_t before = t_allocations;
    for (int i = 0; i < 60; ++i) world.Step(1.0 / 60.0);
    EXPECT_EQ(t_allocations - before, 0u);
    EXPECT_GT(static_cast<Spinner*>(entities.GetEntity(1)->Logic())->turned, 0.0f);
  }
  Paths::SetAssetRoot(previous);
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace carvex
