#pragma once
// TemplateBuilder: turns the JSON document of one .prefab or .scene into dormant objects in a
// template's own store world. Used by TemplateCache; the format is described in FORMAT.md.
//
// Two passes. The first makes every object and component (nested template instances are copied
// in whole, with their own references already re-pointed), so that the second can resolve
// reference paths to any object of the file, wherever it appears: it reads the component
// fields and then the overrides of nested instances.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/serial/json.h"
#include "engine/serial/read_context.h"
#include "engine/serial/serial_error.h"

namespace carvex {

class AssetResolver;
class AssetResolvers;
class Component;
class ComponentType;
class ComponentTypes;
class JsonSource;
class ObjectTemplate;
class SceneObject;
class World;

class TemplateBuilder {
 public:
  /// Loads a nested template; the error it returns is the problem to report at the reference.
  using LoadNested =
      std::function<SerialResult<std::shared_ptr<const ObjectTemplate>>(const std::string& path)>;

  TemplateBuilder(const ComponentTypes& types, const AssetResolvers* assets,
                  AssetResolver* templates, const JsonSource& source, World& store,
                  LoadNested loadNested);

  /// Builds the document; `defaultName` names a template root without "name" and a scene
  /// without "scene". Returns false with Error() set at the first problem.
  bool Build(const Json& doc, const std::string& defaultName);

  const SerialError& Error() const { return ctx_.Error(); }
  bool IsScene() const { return isScene_; }
  const std::string& SceneName() const { return sceneName_; }
  const std::vector<SceneObject*>& Roots() const { return roots_; }
  /// Levels of the deepest tree built (nested instances included) and the objects made.
  int Height() const { return height_; }
  size_t ObjectCount() const { return objectCount_; }

 private:
  struct PendingComponent {
    const Json* json;
    Component* component;
    const ComponentType* type;
    std::string pointer;
  };
  struct PendingOverrides {
    const Json* overrides;
    SceneObject* instance;
    std::string pointer;
  };
  enum class Member { Read, Failed, Unknown };

  bool FailAt(std::string pointer, std::string problem);
  /// `depth` is the node's level: 1 for a root.
  SceneObject* BuildNode(const Json& node, SceneObject* parent, const std::string& pointer,
                         const std::string& defaultName, int depth);
  /// Counts `height` more levels below `depth - 1` and `objects` more objects; false (with the
  /// error set at `pointer`) when that passes a limit.
  bool Grow(int depth, int height, size_t objects, const std::string& pointer);
  bool AddComponent(SceneObject& object, const Json& json, const std::string& pointer);
  /// name, tag, layer, active, position, rotation, scale; the context's pointer is at `value`.
  Member ReadProperty(SceneObject& object, std::string_view key, const Json& value);
  bool ReadTransform(SceneObject& object, const Json& value, const std::string& pointer);
  bool ApplyOverrides(const PendingOverrides& pending);
  bool ApplyOverride(SceneObject& instance, const std::string& key, const Json& value);

  const ComponentTypes& types_;
  const JsonSource& source_;
  World& store_;
  LoadNested loadNested_;
  ReadContext ctx_;
  bool isScene_ = false;
  std::string sceneName_;
  std::vector<SceneObject*> roots_;
  int height_ = 0;
  size_t objectCount_ = 0;
  std::vector<PendingComponent> components_;
  std::vector<PendingOverrides> overrides_;
};

}  // namespace carvex
