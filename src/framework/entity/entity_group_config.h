#pragma once
// How one entity group is set up in the entity manager's scene data.

#include <string>

namespace carvex {

struct EntityGroupConfig {
  std::string name;
  /// Hidden objects the group keeps for reuse at most; beyond that the oldest is destroyed.
  int instanceCapacity = 16;
};

}  // namespace carvex
