#pragma once
// ObjectMap: from each object or component of a copied tree to its copy. Copying a tree fills
// it; re-pointing references reads it, so that copies reference each other, not the original.

#include <unordered_map>

#include "engine/scene/object.h"

namespace carvex {

class ObjectMap {
 public:
  void Add(const Object& source, Object& copy) { map_[&source] = &copy; }
  /// The copy of `source`, or nullptr when it is not part of the copied tree.
  Object* Find(const Object* source) const {
    auto it = map_.find(source);
    return it == map_.end() ? nullptr : it->second;
  }
  size_t Size() const { return map_.size(); }

 private:
  std::unordered_map<const Object*, Object*> map_;
};

}  // namespace carvex
