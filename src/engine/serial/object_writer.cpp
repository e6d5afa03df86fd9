/*
 * Turns object trees into JSON by recursion through WriteNode, one call per object. Both entry
 * points first build a WriteContext from the top-level objects; the whole walk shares it and hands
 * it to the codecs and component descriptors. Children and scene roots that are being destroyed
 * are skipped.
 */
#include "engine/serial/object_writer.h"

#include "engine/core/log.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/serial/value_codec.h"
#include "engine/serial/write_context.h"

namespace carvex {

Json ObjectWriter::WriteTemplate(const SceneObject& root) const {
  WriteContext ctx(types_, {&root});
  return WriteNode(root, ctx);
}

Json ObjectWriter::WriteScene(const Scene& scene) const {
  std::vector<const SceneObject*> roots;
  for (size_t i = 0; i < scene.RootCount(); ++i) roots.push_back(scene.Root(i));
  WriteContext ctx(types_, roots);
  Json out = Json::object();
  out["scene"] = scene.Name();
  Json objects = Json::array();
  for (const SceneObject* root : roots)
    if (!root->IsDestroying()) objects.push_back(WriteNode(*root, ctx));
  // Written even when empty, because TemplateBuilder recognises a scene by its "objects" member.
  out["objects"] = std::move(objects);
  return out;
}

Json ObjectWriter::WriteNode(const SceneObject& object, WriteContext& ctx) const {
  Json out = Json::object();
  out["name"] = object.Name();
  if (object.Tag() != "Untagged") out["tag"] = object.Tag();
  if (object.Layer() != 0) out["layer"] = object.Layer();
  if (!object.ActiveSelf()) out["active"] = false;

  const Transform& t = object.GetTransform();
  Json transform = Json::object();
  if (t.LocalPosition() != Vec3(0.0f)) transform["position"] = ValueCodec<Vec3>::Write(t.LocalPosition(), ctx);
  // The quaternion goes out as three Euler angles.
  if (t.LocalRotation() != QuatIdentity()) transform["rotation"] = ValueCodec<Vec3>::Write(t.LocalEulerAngles(), ctx);
  if (t.LocalScale() != Vec3(1.0f)) transform["scale"] = ValueCodec<Vec3>::Write(t.LocalScale(), ctx);
  // An object at (0, 2, 0) with no rotation and scale one gets a transform holding just
  // "position"; at the origin it gets no "transform" member.
  if (!transform.empty()) out["transform"] = std::move(transform);

  Json components = Json::array();
  for (const auto& owned : object.Components()) {
    const Component* c = owned.get();
    const ComponentType* type = types_.TypeOf(*c);
    if (!type) {
      // Without a descriptor there is nothing that can write the fields, so this component is
      // dropped and the rest go on.
      Log::Warning(Str("component ", DisplayTypeName(typeid(*c)), " on '", object.Name(),
                       "' is not a registered type; not written"));
      continue;
    }
    components.push_back(type->Write(*c, ctx));
  }
  if (!components.empty()) out["components"] = std::move(components);

  Json children = Json::array();
  for (size_t i = 0; i < object.ChildCount(); ++i)
    if (!object.Child(i)->IsDestroying()) children.push_back(WriteNode(*object.Child(i), ctx));
  if (!children.empty()) out["children"] = std::move(children);
  return out;
}

}  // namespace carvex
