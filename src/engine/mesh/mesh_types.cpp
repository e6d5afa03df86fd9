/*
 * Converts materials between JSON values and shared immutable objects, and describes the two mesh
 * components' fields to the serializer by name. Read fills a local Material member by member and
 * publishes it only once every member has parsed; Write produces the same member names, so its
 * output can be read back. The registration code ties each field name to a data member.
 */
#include "engine/mesh/mesh_types.h"

#include "engine/mesh/mesh_renderer.h"
#include "engine/mesh/mesh_shape.h"
#include "engine/serial/component_types.h"

namespace carvex {

bool ValueCodec<std::shared_ptr<const Material>>::Read(const Json& j,
                                                        std::shared_ptr<const Material>& out,
                                                        ReadContext& ctx) {
  // Cleared first, so null input succeeds with no material and a failed read leaves none behind,
  // not the previous value.
  out = nullptr;
  if (j.is_null()) return true;
  if (!j.is_object()) return ctx.Fail("expected a material object or null, got " + DescribeJson(j));
  Material material;
  for (const auto& [member, value] : j.items()) {
    ReadContext::Scope at(ctx, member);
    if (member == "name") {
      if (!ValueCodec<std::string>::Read(value, material.name, ctx)) return false;
    } else if (member == "color") {
      if (!ValueCodec<Color>::Read(value, material.color, ctx)) return false;
    } else if (member == "texture") {
      if (!ValueCodec<std::string>::Read(value, material.mainTexture, ctx)) return false;
    } else if (member == "uv") {
      // A null region counts as absent: textureRegion keeps its default.
      if (value.is_null()) continue;
      Vec4 rect{};
      if (!ValueCodec<Vec4>::Read(value, rect, ctx)) return false;
      // The four numbers are two corners, not origin and size: [0, 0, 0.5, 1] gives min (0, 0) and
      // max (0.5, 1).
      material.textureRegion = UvRect{Vec2(rect.x, rect.y), Vec2(rect.z, rect.w)};
    } else {
      ctx.Warn("a material has no member '" + member + "' (name, color, texture, uv); ignored");
    }
  }
  // Must come before the move below, which may empty mainTexture.
  NoteMaterialTexture(material.mainTexture);
  out = std::make_shared<const Material>(std::move(material));
  return true;
}

Json ValueCodec<std::shared_ptr<const Material>>::Write(
    const std::shared_ptr<const Material>& material, WriteContext& ctx) {
  if (!material) return nullptr;
  Json out = Json::object();
  if (!material->name.empty()) out["name"] = material->name;
  out["color"] = ValueCodec<Color>::Write(material->color, ctx);
  if (!material->mainTexture.empty()) out["texture"] = material->mainTexture;
  // Written only when set, in the corner order Read expects.
  if (material->textureRegion) {
    const UvRect& r = *material->textureRegion;
    out["uv"] = ValueCodec<Vec4>::Write(Vec4(r.min.x, r.min.y, r.max.x, r.max.y), ctx);
  }
  return out;
}

void MeshRenderer::DescribeFields(Fields<MeshRenderer>& f) {
  f.Field("materials", &MeshRenderer::materials_);
}

// The strings are the names used in files, so renaming one affects existing scenes and templates,
// while renaming a C++ member does not.
void RegisterMeshTypes(ComponentTypes& types) {
  types.Register<MeshRenderer>("MeshRenderer");
  types.Register<MeshShape>("MeshShape", [](Fields<MeshShape>& f) {
    f.Field("shape", &MeshShape::shape);
    f.Field("size", &MeshShape::size);
    f.Field("radius", &MeshShape::radius);
    f.Field("height", &MeshShape::height);
    f.Field("segments", &MeshShape::segments);
    f.Field("rings", &MeshShape::rings);
    f.Field("tubeRadius", &MeshShape::tubeRadius);
    f.Field("profile", &MeshShape::profile);
    f.Field("outline", &MeshShape::outline);
    f.Field("depth", &MeshShape::depth);
    f.Field("bevel", &MeshShape::bevel);
    f.Field("bevelSegments", &MeshShape::bevelSegments);
    f.Field("color", &MeshShape::color);
    f.Field("texture", &MeshShape::texture);
  });
}

}  // namespace carvex
