#pragma once
// TemplateCache: reads object templates (.prefab) and scenes (.scene) once per asset path and
// keeps them; instantiates templates and loads scenes additively into a world. Files are read
// from Paths::ResolveAsset(assetPath). A file that fails to read is reported with one error line
// naming the file, the line and column, the JSON pointer of the bad member and the problem; the
// failure is cached too (Forget or Clear to read it again).
//
// Template references in fields (AssetRef<ObjectTemplate>) resolve through the cache reading the
// file, so loading a scene also reads every template it names. Nested template instances that
// lead back to a template being read are a cycle, and an error.
//
// The file format (FORMAT.md has the full description). JSON, `//` and `/* */` comments allowed.
//   .prefab: one object.            .scene: {"scene": "Main", "objects": [object, ...]}
//   object:  {"name": "Knife", "tag": "Player", "layer": 0, "active": true,
//             "transform": {"position": [x, y, z], "rotation": [x, y, z] (Euler degrees),
//                           "scale": [x, y, z] or s},
//             "components": [{"type": "PlayerControl", "enabled": true, "force": 8, ...}],
//             "children": [object, ...]}
//   nested instance: {"template": "Assets/Project/Prefabs/Table1.prefab", "name": ...,
//             "transform": {...} (members given replace the template's), "tag"/"layer"/"active",
//             "overrides": {"Child/Path:Component.field": value, "Child/Path.active": false,
//                           ":Component.field": value (the instance root)},
//             "components": [...], "children": [...] (added to the instance root)}
//   references: "Knife/Blade" (object), "Knife/Blade:PlayerBlade" (component); paths start at a
//             top-level object of the file; "" or null is empty. Override keys are paths inside
//             the instance; override values that are references are paths of the file.
//   assets:   asset path strings, loaded by the resolver of the field's asset kind.
//
// Components are constructed and destroyed in the cache without any hook running, so their
// constructors and destructors must not reach outside the component.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/serial/asset_resolvers.h"
#include "engine/serial/component_types.h"
#include "engine/serial/object_template.h"
#include "engine/serial/serial_error.h"

namespace carvex {

class Scene;
class SceneObject;
class World;

class TemplateCache {
 public:
  using TemplatePtr = std::shared_ptr<const ObjectTemplate>;

  /// `types` and `assets` must outlive the cache; `assets` may be null (asset fields then keep
  /// only their paths).
  explicit TemplateCache(const ComponentTypes& types = ComponentTypes::Default(),
                         const AssetResolvers* assets = &AssetResolvers::Default());
  /// Releases every template it read, even ones still referenced elsewhere (they then read as
  /// not loaded), which also frees templates that reference each other.
  ~TemplateCache();
  TemplateCache(const TemplateCache&) = delete;
  TemplateCache& operator=(const TemplateCache&) = delete;

  /// The template or scene at `assetPath`, read on first use.
  SerialResult<TemplatePtr> Load(const std::string& assetPath);
  /// Reads `text` as the file at `assetPath` (generated content, tools, tests), replacing what
  /// the cache held for that path.
  SerialResult<TemplatePtr> LoadText(const std::string& assetPath, std::string text);

  /// Loads the template if needed and instantiates it (see carvex::Instantiate). Returns nullptr
  /// with one error line when it cannot.
  SceneObject* Instantiate(const std::string& assetPath, World& world, SceneObject* parent = nullptr);

  /// Loads a .scene additively: a new scene of the world named after the file, its root objects
  /// instantiated into it and awakened. Objects that their OnCreated makes land in it too.
  /// `makeActive` keeps it the active scene afterwards. Unload with World::UnloadScene.
  SerialResult<Scene*> LoadScene(const std::string& assetPath, World& world, bool makeActive = false);

  /// Drops the cached entry (templates still referenced elsewhere stay usable).
  void Forget(const std::string& assetPath);
  /// Releases every cached template (see the destructor).
  void Clear();
  size_t Count() const { return entries_.size(); }

 private:
  class TemplateAssets;
  using Entry = std::shared_ptr<ObjectTemplate>;

  SerialResult<TemplatePtr> LoadEntry(const std::string& assetPath, const std::string* text);
  /// Load for a nested instance: the error is phrased for the file that names it.
  SerialResult<TemplatePtr> LoadNested(const std::string& assetPath);
  bool IsCachedFailure(const std::string& assetPath) const;

  const ComponentTypes& types_;
  const AssetResolvers* assets_;
  std::unique_ptr<TemplateAssets> templateAssets_;
  std::unordered_map<std::string, Entry> entries_;
  std::vector<std::string> loading_;  ///< files being read, outermost first
};

}  // namespace carvex
