#pragma once
// ObjectTemplate: a parsed .prefab (one root object) or .scene (a named list of root objects),
// read once by a TemplateCache and kept as a dormant object tree whose components never run.
// Instantiating deep-copies that tree into a world.
//
// Components hold templates through AssetRef<ObjectTemplate> fields ("template" assets), e.g.
// the list of table templates a level builder picks from.

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/serial/serial_error.h"

namespace carvex {

class ComponentTypes;
class SceneObject;
class World;

class ObjectTemplate {
 public:
  static constexpr const char* kAssetKind = "template";

  ObjectTemplate(std::string path, const ComponentTypes& types);
  ~ObjectTemplate();
  ObjectTemplate(const ObjectTemplate&) = delete;
  ObjectTemplate& operator=(const ObjectTemplate&) = delete;

  /// The asset path it was read from.
  const std::string& Path() const { return path_; }
  /// Read completely and still held by its cache. False while it is being read (a template
  /// that references itself sees that), after a failed read, and after its cache was cleared.
  bool IsLoaded() const { return state_ == State::Loaded; }
  /// Why it failed to load, when it did.
  const SerialError* Error() const { return state_ == State::Failed ? &error_ : nullptr; }

  /// A scene file rather than an object template.
  bool IsScene() const { return isScene_; }
  /// The scene's name (the file's "scene" member, else the file name without extension).
  const std::string& SceneName() const { return sceneName_; }

  /// The parsed top-level objects: one for a template, the root objects for a scene. Read-only;
  /// their components are never awakened.
  std::span<const SceneObject* const> Roots() const { return roots_; }
  const ComponentTypes& Types() const { return *types_; }
  /// Levels of objects in the deepest root's tree (1 for a lone object).
  int Height() const { return height_; }
  /// Objects in all roots' trees.
  size_t ObjectCount() const { return objectCount_; }

 private:
  friend class TemplateCache;
  enum class State { Loading, Loaded, Failed };
  /// Drops the parsed tree (breaking reference cycles between templates).
  void Release();

  std::string path_;
  const ComponentTypes* types_;
  State state_ = State::Loading;
  bool isScene_ = false;
  std::string sceneName_;
  int height_ = 0;
  size_t objectCount_ = 0;
  std::unique_ptr<World> store_;  ///< holds the parsed objects; never stepped
  std::vector<const SceneObject*> roots_;
  SerialError error_;
};

/// Builds a copy of `tmpl` under `parent` (or as a root of the world's active scene): objects,
/// fields and references first, references re-pointed to the copies, and only then
/// World::Awaken, so OnCreated sees them set; OnFirstFrame follows through the world. Returns
/// nullptr with one error line when the template is not loaded or is a scene.
SceneObject* Instantiate(const ObjectTemplate& tmpl, World& world, SceneObject* parent = nullptr);

}  // namespace carvex
