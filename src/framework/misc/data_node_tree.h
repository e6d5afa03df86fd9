#pragma once
// DataNodeTree: a tree of named nodes addressed by dotted paths ("Player.Coins"), each able to
// hold one value of any type. Setting a value makes the missing nodes on its path; removing a node
// removes everything under it.

#include <any>
#include <map>
#include <string>
#include <string_view>

#include "framework/registry/framework_component.h"

namespace carvex {

class DataNodeTree : public FrameworkComponent {
 public:
  /// Stores `value` at `path`. A path with an empty part ("a..b", ".a") is logged and ignored.
  void SetData(std::string_view path, std::any value);
  /// The value at `path`; an empty any when the node is missing or holds none.
  std::any GetData(std::string_view path) const;
  /// The value at `path` as T, or `fallback` when missing or of another type.
  template <typename T>
  T GetData(std::string_view path, T fallback) const {
    auto it = nodes_.find(path);
    if (it == nodes_.end()) return fallback;
    const T* value = std::any_cast<T>(&it->second);
    return value ? *value : fallback;
  }
  /// Whether the node exists (it may hold no value: a parent made for a deeper path).
  bool HasNode(std::string_view path) const { return nodes_.find(path) != nodes_.end(); }
  /// Removes the node and everything under it; true when it existed.
  bool RemoveNode(std::string_view path);
  void Clear() { nodes_.clear(); }
  size_t NodeCount() const { return nodes_.size(); }

 private:
  static bool ValidPath(std::string_view path);
  std::map<std::string, std::any, std::less<>> nodes_;
};

}  // namespace carvex
