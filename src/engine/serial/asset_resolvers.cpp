/*
 * Maps each asset kind to one resolver with shared ownership; Find lends out a raw pointer, which
 * a later Set for that kind can leave dangling.
 */
#include "engine/serial/asset_resolvers.h"

namespace carvex {

void AssetResolvers::Set(std::string kind, std::shared_ptr<AssetResolver> resolver) {
  if (!resolver) {
    byKind_.erase(kind);
    return;
  }
  byKind_[std::move(kind)] = std::move(resolver);
}

AssetResolver* AssetResolvers::Find(std::string_view kind) const {
  auto it = byKind_.find(kind);
  return it == byKind_.end() ? nullptr : it->second.get();
}

AssetResolvers& AssetResolvers::Default() {
  static AssetResolvers resolvers;
  return resolvers;
}

}  // namespace carvex
