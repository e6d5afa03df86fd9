/*
 * Moves scene objects in and out of named lists of references, switching them inactive on the way
 * in and active on the way out. Unspawn makes a pool on first use, and a pool emptied by Spawn
 * stays in the map until DestroyPool erases it.
 */
#include "framework/misc/object_pool_service.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/scene/world.h"

namespace carvex {

// Searches every pool, so the cost of each Unspawn grows with the number of pooled objects.
bool ObjectPoolService::IsPooled(const SceneObject& object) const {
  for (const auto& [name, objects] : pools_)
    for (const Ref<SceneObject>& r : objects)
      if (r.Get() == &object) return true;
  return false;
}

bool ObjectPoolService::Unspawn(std::string_view poolName, SceneObject& object) {
  // An object listed twice could be handed to two callers at once, so a second Unspawn is refused
  // before anything changes.
  if (object.IsDestroying() || IsPooled(object)) {
    Log::Warning(Str("ObjectPoolService: '", object.Name(),
                     "' is already pooled or being destroyed; not kept in '", poolName, "'"));
    return false;
  }
  object.SetActive(false);
  auto it = pools_.find(poolName);
  if (it == pools_.end()) it = pools_.emplace(std::string(poolName), std::vector<Ref<SceneObject>>{}).first;
  it->second.emplace_back(&object);
  return true;
}

SceneObject* ObjectPoolService::Spawn(std::string_view poolName) {
  auto it = pools_.find(poolName);
  if (it == pools_.end()) return nullptr;
  auto& objects = it->second;
  while (!objects.empty()) {
    SceneObject* object = objects.back().Get();
    objects.pop_back();
    // Entries whose object has gone or is going are discarded here, after the pop, and the loop
    // tries the next newest.
    if (!object || object->IsDestroying()) continue;
    object->SetActive(true);
    return object;
  }
  return nullptr;
}

size_t ObjectPoolService::Count(std::string_view poolName) const {
  auto it = pools_.find(poolName);
  if (it == pools_.end()) return 0;
  // Dead entries may still sit in the list, so its size alone could be too high.
  return static_cast<size_t>(std::count_if(it->second.begin(), it->second.end(), [](const auto& r) {
    return r && !r->IsDestroying();
  }));
}

void ObjectPoolService::DestroyPool(std::string_view poolName) {
  auto it = pools_.find(poolName);
  if (it == pools_.end()) return;
  for (const Ref<SceneObject>& r : it->second)
    if (SceneObject* object = r.Get()) GetWorld().Destroy(object);
  pools_.erase(it);
}

}  // namespace carvex
