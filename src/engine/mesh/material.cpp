#include "engine/mesh/material.h"

#include <deque>
#include <unordered_set>

namespace carvex {
namespace {

struct Notes {
  std::deque<std::string> paths;  // a deque: references handed out stay valid as it grows
  std::unordered_set<std::string_view> seen;
};

Notes& TheNotes() {
  static Notes notes;
  return notes;
}

}  // namespace

void NoteMaterialTexture(std::string_view assetPath) {
  if (assetPath.empty()) return;
  Notes& n = TheNotes();
  if (n.seen.contains(assetPath)) return;
  n.seen.insert(n.paths.emplace_back(assetPath));
}

size_t NotedMaterialTextureCount() { return TheNotes().paths.size(); }

const std::string& NotedMaterialTexture(size_t index) { return TheNotes().paths[index]; }

}  // namespace carvex
