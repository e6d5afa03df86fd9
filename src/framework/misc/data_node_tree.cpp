#include "framework/misc/data_node_tree.h"

#include "engine/core/log.h"

namespace carvex {

bool DataNodeTree::ValidPath(std::string_view path) {
  if (path.empty() || path.front() == '.' || path.back() == '.') return false;
  return path.find("..") == std::string_view::npos;
}

void DataNodeTree::SetData(std::string_view path, std::any value) {
  if (!ValidPath(path)) {
    Log::Warning(Str("DataNodeTree: '", path, "' is not a node path; nothing stored"));
    return;
  }
  // Make the parents, so that a parent's node exists as soon as a child has one.
  for (size_t dot = path.find('.'); dot != std::string_view::npos; dot = path.find('.', dot + 1)) {
    std::string_view parent = path.substr(0, dot);
    if (nodes_.find(parent) == nodes_.end()) nodes_.emplace(std::string(parent), std::any{});
  }
  nodes_.insert_or_assign(std::string(path), std::move(value));
}

std::any DataNodeTree::GetData(std::string_view path) const {
  auto it = nodes_.find(path);
  return it == nodes_.end() ? std::any{} : it->second;
}

bool DataNodeTree::RemoveNode(std::string_view path) {
  auto it = nodes_.find(path);
  if (it == nodes_.end()) return false;
  nodes_.erase(it);
  // Every descendant's key starts with "path." and they sort together from there.
  const std::string prefix = std::string(path) + '.';
  for (it = nodes_.lower_bound(prefix); it != nodes_.end() && it->first.starts_with(prefix);)
    it = nodes_.erase(it);
  return true;
}

}  // namespace carvex
