/*
 * Builds the object tree of one parsed template or scene document inside a store world, in two
 * passes. BuildNode first creates the objects and components, copying nested templates in, and
 * queues component fields and overrides with their JSON pointers. Build then reads the queued
 * fields and applies the overrides, when the objects a reference may name exist. Problems go
 * through the one ReadContext, so its pointer must be set before a value is read; the first
 * failure ends the build.
 */
#include "engine/serial/template_builder.h"

#include <algorithm>

#include "engine/scene/world.h"
#include "engine/serial/component_types.h"
#include "engine/serial/json_source.h"
#include "engine/serial/load_limits.h"
#include "engine/serial/object_copier.h"
#include "engine/serial/object_template.h"
#include "engine/serial/value_codec.h"

namespace carvex {

// ctx_ keeps the addresses of the types, resolvers and source, so these must outlive the builder.
TemplateBuilder::TemplateBuilder(const ComponentTypes& types, const AssetResolvers* assets,
                                 AssetResolver* templates, const JsonSource& source,
                                 World& store, LoadNested loadNested)
    : types_(types),
      source_(source),
      store_(store),
      loadNested_(std::move(loadNested)),
      ctx_(types, assets, &source) {
  ctx_.SetTemplateResolver(templates);
}

// Moves the shared pointer to the bad member first, because Fail takes the position from it.
// Returning false lets bool callers return the call directly.
bool TemplateBuilder::FailAt(std::string pointer, std::string problem) {
  ctx_.SetPointer(std::move(pointer));
  return ctx_.Fail(std::move(problem));
}

// The pending entries hold addresses of values inside `doc`, so it must stay alive and unchanged
// until this returns. On false, objects made so far remain in store_.
bool TemplateBuilder::Build(const Json& doc, const std::string& defaultName) {
  if (!doc.is_object())
    return FailAt("", "expected an object: a template's root object or a scene {\"scene\", \"objects\"}");

  // Pass 1: objects and components.
  if (doc.contains("objects")) {
    isScene_ = true;
    // Set before the loop, so that a "scene" member replaces it wherever it stands in the file.
    sceneName_ = defaultName;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
      const std::string pointer = ChildPointer("", it.key());
      if (it.key() == "scene") {
        if (!it.value().is_string() || it.value().get_ref<const std::string&>().empty())
          return FailAt(pointer, "expected the scene's name, got " + DescribeJson(it.value()));
        sceneName_ = it.value().get<std::string>();
      } else if (it.key() == "objects") {
        const Json& objects = it.value();
        if (!objects.is_array())
          return FailAt(pointer, "expected an array of root objects, got " + DescribeJson(objects));
        for (size_t i = 0; i < objects.size(); ++i) {
          // Roots are at depth 1. An unnamed scene root is called "Object", while the root of a
          // template file falls back to defaultName.
          SceneObject* root = BuildNode(objects[i], nullptr, Str("/objects/", i), "Object", 1);
          if (!root) return false;
          roots_.push_back(root);
        }
      } else {
        ctx_.SetPointer(pointer);
        ctx_.Warn(Str("unknown scene member '", it.key(), "' ignored"));
      }
    }
  } else {
    SceneObject* root = BuildNode(doc, nullptr, "", defaultName, 1);
    if (!root) return false;
    roots_.push_back(root);
  }

  // Pass 2: field values (references resolve against everything made above), then overrides.
  ctx_.SetRoots(roots_);
  // A component may refer to an object that stands later in the file, which is why no field is
  // read during pass 1.
  for (const PendingComponent& p : components_) {
    ctx_.SetPointer(p.pointer);
    if (!p.type->Read(*p.component, *p.json, ctx_)) return false;
  }
  // Overrides come last because they may rename objects: the component references above have by
  // then been resolved with the names from pass 1.
  for (const PendingOverrides& p : overrides_)
    if (!ApplyOverrides(p)) return false;
  return true;
}

// Checks and books objects before they are made: `height` levels whose top sits at `depth`. If
// either limit is passed, nothing is added to the totals.
bool TemplateBuilder::Grow(int depth, int height, size_t objects, const std::string& pointer) {
  // The top level is counted in both numbers, hence the minus one: a template of height 4 placed
  // at depth 3 reaches level 3 - 1 + 4 = 6.
  const int reach = depth - 1 + height;
  if (reach > kMaxObjectDepth) {
    FailAt(pointer, Str("objects nested ", reach, " deep; at most ", kMaxObjectDepth, " levels are read"));
    return false;
  }
  // Subtracting avoids overflow in a sum, and cannot wrap because objectCount_ is kept at or below
  // the limit. With 99999 objects booked, one more fits and two fail.
  if (objects > kMaxTemplateObjects - objectCount_) {
    FailAt(pointer, Str("more than ", kMaxTemplateObjects, " objects in one file, nested templates included"));
    return false;
  }
  height_ = std::max(height_, reach);
  objectCount_ += objects;
  return true;
}

// Makes the object for `node` and recurses into its children. Grow runs before the members are
// walked, so the depth limit also bounds this recursion. Returns nullptr after recording a
// failure.
SceneObject* TemplateBuilder::BuildNode(const Json& node, SceneObject* parent,
                                        const std::string& pointer,
                                        const std::string& defaultName, int depth) {
  if (!node.is_object()) {
    FailAt(pointer, "expected an object, got " + DescribeJson(node));
    return nullptr;
  }
  SceneObject* object = nullptr;
  // Looked up ahead of the loop because the object must exist before other members can be applied
  // to it, whatever their order.
  auto tmpl = node.find("template");
  if (tmpl != node.end()) {
    const std::string at = ChildPointer(pointer, "template");
    if (!tmpl->is_string() || tmpl->get_ref<const std::string&>().empty()) {
      FailAt(at, "expected a template asset path, got " + DescribeJson(*tmpl));
      return nullptr;
    }
    auto nested = loadNested_(tmpl->get<std::string>());
    if (!nested) {
      // Only the problem text is taken over; the position reported is that of the "template"
      // member in this file.
      FailAt(at, nested.Error().problem);
      return nullptr;
    }
    if (nested.Value()->IsScene()) {
      FailAt(at, Str("'", tmpl->get<std::string>(), "' is a scene, not an object template"));
      return nullptr;
    }
    // The whole nested tree is booked before the copy, so one that is too large costs no objects.
    if (!Grow(depth, nested.Value()->Height(), nested.Value()->ObjectCount(), at)) return nullptr;
    ObjectCopier copier(types_);
    // A template that is not a scene has one root, hence front(). The copied components already
    // carry their field values and are not queued for pass 2; overrides are what changes them.
    object = copier.CopyDormant(nested.Value()->Roots(), store_, parent).front();
  } else {
    if (!Grow(depth, 1, 1, pointer)) return nullptr;
    object = &store_.CreateDormantObject(defaultName, parent);
  }

  for (auto it = node.begin(); it != node.end(); ++it) {
    const std::string& key = it.key();
    const Json& value = it.value();
    const std::string at = ChildPointer(pointer, key);
    if (key == "template") continue;
    if (key == "transform") {
      if (!ReadTransform(*object, value, at)) return nullptr;
    } else if (key == "components") {
      if (!value.is_array()) {
        FailAt(at, "expected an array of components, got " + DescribeJson(value));
        return nullptr;
      }
      // On a template instance these are added to the components copied from the template, not put
      // in their place.
      for (size_t i = 0; i < value.size(); ++i)
        if (!AddComponent(*object, value[i], Str(at, "/", i))) return nullptr;
    } else if (key == "children") {
      if (!value.is_array()) {
        FailAt(at, "expected an array of child objects, got " + DescribeJson(value));
        return nullptr;
      }
      // Children of a template instance likewise join the copied ones. They count from this node's
      // depth, not from the bottom of the template.
      for (size_t i = 0; i < value.size(); ++i)
        if (!BuildNode(value[i], object, Str(at, "/", i), "Object", depth + 1)) return nullptr;
    } else if (key == "overrides") {
      ctx_.SetPointer(at);
      if (tmpl == node.end()) {
        ctx_.Warn("\"overrides\" without \"template\" ignored");
      } else if (!value.is_object()) {
        FailAt(at, "expected an object of overrides, got " + DescribeJson(value));
        return nullptr;
      } else {
        // Applied in pass 2, since an override value may be a reference to an object not made yet.
        overrides_.push_back({&value, object, at});
      }
    } else if (key == "position" || key == "rotation" || key == "scale") {
      // Pose members belong inside "transform" on a node; only overrides name them directly.
      ctx_.SetPointer(at);
      ctx_.Warn(Str("'", key, "' belongs inside \"transform\"; ignored"));
    } else {
      ctx_.SetPointer(at);
      Member read = ReadProperty(*object, key, value);
      if (read == Member::Failed) return nullptr;
      if (read == Member::Unknown) ctx_.Warn(Str("unknown object member '", key, "' ignored"));
    }
  }
  return object;
}

// Creates the component with its default values and queues its JSON; the fields are read in pass
// 2.
bool TemplateBuilder::AddComponent(SceneObject& object, const Json& json,
                                   const std::string& pointer) {
  if (!json.is_object()) return FailAt(pointer, "expected a component object, got " + DescribeJson(json));
  auto typeMember = json.find("type");
  if (typeMember == json.end() || !typeMember->is_string())
    return FailAt(pointer, "a component needs a \"type\" naming a registered component type");
  const std::string& name = typeMember->get_ref<const std::string&>();
  const ComponentType* type = types_.Find(name);
  if (!type) return FailAt(ChildPointer(pointer, "type"), Str("unknown component type '", name, "'"));
  if (!type->CanCreate())
    return FailAt(ChildPointer(pointer, "type"), Str("component type '", name, "' cannot be created on its own"));
  Component& added = object.AddComponent(type->Create());
  components_.push_back({&json, &added, type, pointer});
  return true;
}

// Shared by nodes, "transform" and overrides. It reports at the current pointer, which the caller
// must have set. An unknown key is handed back without a message because the callers differ: a
// node warns, an override fails.
TemplateBuilder::Member TemplateBuilder::ReadProperty(SceneObject& object, std::string_view key,
                                                      const Json& value) {
  auto fail = [this](std::string problem) {
    ctx_.Fail(std::move(problem));
    return Member::Failed;
  };
  if (key == "name") {
    if (!value.is_string()) return fail("expected a name string, got " + DescribeJson(value));
    const std::string& name = value.get_ref<const std::string&>();
    if (name.find('/') != std::string::npos)
      return fail(Str("object name '", name, "' holds '/', which paths use between names"));
    object.SetName(name);
  } else if (key == "tag") {
    if (!value.is_string()) return fail("expected a tag string, got " + DescribeJson(value));
    object.SetTag(value.get<std::string>());
  } else if (key == "layer") {
    // Values are read into a local first, so a failed read leaves the object as it was.
    int layer = 0;
    if (!ValueCodec<int>::Read(value, layer, ctx_)) return Member::Failed;
    object.SetLayer(layer);
  } else if (key == "active") {
    bool active = true;
    if (!ValueCodec<bool>::Read(value, active, ctx_)) return Member::Failed;
    object.SetActive(active);
  } else if (key == "position") {
    Vec3 p(0.0f);
    if (!ValueCodec<Vec3>::Read(value, p, ctx_)) return Member::Failed;
    object.GetTransform().SetLocalPosition(p);
  } else if (key == "rotation") {
    Quat q = QuatIdentity();
    if (!ValueCodec<Quat>::Read(value, q, ctx_)) return Member::Failed;
    object.GetTransform().SetLocalRotation(q);
  } else if (key == "scale") {
    Vec3 s(1.0f);
    // A single number scales evenly: 2 becomes (2, 2, 2).
    if (value.is_number()) {
      float uniform = 1.0f;
      if (!ValueCodec<float>::Read(value, uniform, ctx_)) return Member::Failed;
      s = Vec3(uniform);
    } else if (!ValueCodec<Vec3>::Read(value, s, ctx_)) {
      return Member::Failed;
    }
    object.GetTransform().SetLocalScale(s);
  } else {
    return Member::Unknown;
  }
  return Member::Read;
}

bool TemplateBuilder::ReadTransform(SceneObject& object, const Json& value,
                                    const std::string& pointer) {
  if (!value.is_object())
    return FailAt(pointer, "expected {\"position\", \"rotation\", \"scale\"}, got " + DescribeJson(value));
  for (auto it = value.begin(); it != value.end(); ++it) {
    ctx_.SetPointer(ChildPointer(pointer, it.key()));
    const std::string& key = it.key();
    // ReadProperty would also accept "name" or "layer" here and change the object, so the other
    // keys are filtered out first.
    if (key != "position" && key != "rotation" && key != "scale") {
      ctx_.Warn(Str("unknown transform member '", key, "' ignored"));
      continue;
    }
    if (ReadProperty(object, key, it.value()) == Member::Failed) return false;
  }
  return true;
}

// Stops at the first override that fails; those before it stay applied.
bool TemplateBuilder::ApplyOverrides(const PendingOverrides& pending) {
  for (auto it = pending.overrides->begin(); it != pending.overrides->end(); ++it) {
    ctx_.SetPointer(ChildPointer(pending.pointer, it.key()));
    if (!ApplyOverride(*pending.instance, it.key(), it.value())) return false;
  }
  return true;
}

// Keys: "Child/Path:Component.field" for a component field (an empty path is the instance root),
// "Child/Path.property" for an object's name, tag, layer, active, position, rotation or scale.
bool TemplateBuilder::ApplyOverride(SceneObject& instance, const std::string& key,
                                    const Json& value) {
  std::string_view k = key;
  size_t colon = k.rfind(':');
  // Object names may hold dots, so the dot is sought from the right or after the colon.
  // "Arm.L.position" splits at 5 into "Arm.L" and "position"; "Arm.L:Blade.force" has its colon at
  // 5 and its dot at 11.
  size_t dot = colon == std::string_view::npos ? k.rfind('.') : k.find('.', colon);
  if (dot == std::string_view::npos)
    return ctx_.Fail(Str("override '", key,
                         "' should read \"Path:Component.field\" or \"Path.property\""));
  std::string_view path = k.substr(0, colon == std::string_view::npos ? dot : colon);
  // ".layer" and ":Blade.force" have an empty path and so address the instance root.
  SceneObject* target = path.empty() ? &instance : instance.Find(path);
  if (!target)
    return ctx_.Fail(Str("override '", key, "': the instance has no object '", path, "'"));

  if (colon == std::string_view::npos) {
    std::string_view property = k.substr(dot + 1);
    Member read = ReadProperty(*target, property, value);
    if (read == Member::Unknown)
      return ctx_.Fail(Str("override '", key, "': unknown object property '", property,
                           "' (name, tag, layer, active, position, rotation or scale)"));
    return read == Member::Read;
  }

  // With the colon at 5 and the dot at 11 the length is 11 - 5 - 1 = 5, which gives "Blade".
  std::string_view typeName = k.substr(colon + 1, dot - colon - 1);
  std::string_view fieldName = k.substr(dot + 1);
  Component* component = ctx_.FindComponent(*target, typeName, key);
  // FindComponent has already recorded the failure, with the whole key in its message.
  if (!component) return false;
  // Set on the component itself and tested before the described fields, so a field of that name
  // would not be reached from here.
  if (fieldName == "enabled") {
    bool enabled = true;
    if (!ValueCodec<bool>::Read(value, enabled, ctx_)) return false;
    component->SetEnabled(enabled);
    return true;
  }
  // Find cannot return null here: FindComponent has just found this name in the same type
  // registry.
  const FieldInfo* field = types_.Find(typeName)->FindField(fieldName);
  if (!field) {
    // An unknown field is skipped with a warning, unlike an unknown object property, which stops
    // the load.
    ctx_.Warn(Str("unknown field '", fieldName, "' of ", typeName, " ignored"));
    return true;
  }
  return field->Read(*component, value, ctx_);
}

}  // namespace carvex
