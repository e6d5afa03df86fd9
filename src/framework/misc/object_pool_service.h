#pragma once
// ObjectPoolService: named pools of scene objects kept for reuse. Unspawn deactivates an object
// and keeps it; Spawn hands a kept one out again, active. Objects destroyed while pooled simply
// drop out of their pool.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"
#include "framework/registry/framework_component.h"

namespace carvex {

class ObjectPoolService : public FrameworkComponent {
 public:
  /// Deactivates `object` and keeps it in the pool `poolName`. An object already pooled (in any
  /// pool) or being destroyed is refused with a log line.
  bool Unspawn(std::string_view poolName, SceneObject& object);
  /// A kept object of the pool, activated again; nullptr when the pool holds none.
  SceneObject* Spawn(std::string_view poolName);
  /// Objects waiting in a pool.
  size_t Count(std::string_view poolName) const;
  size_t PoolCount() const { return pools_.size(); }
  /// Destroys every object kept in the pool and forgets the pool.
  void DestroyPool(std::string_view poolName);

 private:
  bool IsPooled(const SceneObject& object) const;
  std::map<std::string, std::vector<Ref<SceneObject>>, std::less<>> pools_;
};

}  // namespace carvex
