#include "framework/event/reference_pool.h"

#include <mutex>
#include <unordered_map>
#include <vector>

#include "engine/core/log.h"
#include "framework/registry/type_name.h"

namespace carvex {
namespace {

struct Collection {
  std::vector<PooledObject*> free;  ///< capacity is kept at `created`, so a release never grows it
  size_t inUse = 0;
  size_t created = 0;
};

struct PoolState {
  std::mutex mutex;
  std::unordered_map<std::type_index, Collection> collections;
};

// Never destroyed: objects may be released while other statics are torn down at exit, and the
// pooled objects stay reachable from here.
PoolState& State() {
  static PoolState* state = new PoolState;
  return *state;
}

void KeepRoomFor(Collection& c) {
  if (c.free.capacity() < c.created) c.free.reserve(c.created < 8 ? 8 : c.created * 2);
}

}  // namespace

PooledObject* ReferencePool::AcquireOf(std::type_index type, MakeFn make) {
  PoolState& s = State();
  std::lock_guard lock(s.mutex);
  Collection& c = s.collections[type];
  PooledObject* object;
  if (c.free.empty()) {
    object = make();
    ++c.created;
    KeepRoomFor(c);
  } else {
    object = c.free.back();
    c.free.pop_back();
  }
  object->inPool_ = false;
  ++c.inUse;
  return object;
}

void ReferencePool::Release(PooledObject* object) {
  if (!object) return;
  PoolState& s = State();
  {
    std::lock_guard lock(s.mutex);
    if (object->inPool_) {
      Log::Error(Str("ReferencePool: a ", ReadableTypeName(typeid(*object)),
                     " was released twice; the second release is ignored"));
      return;
    }
    object->inPool_ = true;
  }
  // Clear runs outside the lock: it is the object's own code.
  object->Clear();
  std::lock_guard lock(s.mutex);
  Collection& c = s.collections[typeid(*object)];
  if (c.inUse > 0) {
    --c.inUse;
  } else {
    ++c.created;  // made elsewhere: the pool adopts it
  }
  KeepRoomFor(c);
  c.free.push_back(object);
}

void ReferencePool::ReserveOf(std::type_index type, MakeFn make, size_t count) {
  PoolState& s = State();
  std::lock_guard lock(s.mutex);
  Collection& c = s.collections[type];
  while (c.free.size() < count) {
    PooledObject* object = make();
    object->inPool_ = true;
    ++c.created;
    KeepRoomFor(c);
    c.free.push_back(object);
  }
}

ReferencePool::Counts ReferencePool::CountsOf(std::type_index type) {
  PoolState& s = State();
  std::lock_guard lock(s.mutex);
  auto it = s.collections.find(type);
  if (it == s.collections.end()) return {};
  return {it->second.free.size(), it->second.inUse, it->second.created};
}

}  // namespace carvex
