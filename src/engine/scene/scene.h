#pragma once
// Scene: a named set of root objects loaded into a world. The world always has one scene open
// (the first one); objects created without a parent go to the active scene.

#include <memory>
#include <string>
#include <vector>

namespace carvex {

class SceneObject;
class World;

class Scene {
 public:
  Scene(World& world, std::string name, std::string assetPath = {});
  ~Scene();

  const std::string& Name() const { return name_; }
  /// The asset the scene was loaded from, empty for scenes made in code.
  const std::string& AssetPath() const { return assetPath_; }
  size_t RootCount() const { return roots_.size(); }
  SceneObject* Root(size_t index) const { return roots_[index].get(); }
  World& GetWorld() const { return *world_; }
  /// True once the world has started unloading it.
  bool IsUnloading() const { return unloading_; }

 private:
  friend class World;
  friend class SceneObject;

  World* world_;
  std::string name_, assetPath_;
  std::vector<std::unique_ptr<SceneObject>> roots_;
  bool unloading_ = false;
};

}  // namespace carvex
