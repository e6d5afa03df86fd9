#pragma once
// How the mesh module appears in templates and scenes: the MeshRenderer and MeshShape component
// types, and materials written inline as field values.
//
// A material value is an object, or null for none:
//   {"name": "AppleSkin", "color": "#FF8080", "texture": "Assets/Project/Textures/Slices/Apple.png",
//    "uv": [0, 0, 0.5, 1]}
// every member optional: `color` as any colour value (white when absent), `texture` an asset
// path (none when absent), `uv` the texture region [minU, minV, maxU, maxV] (the whole texture
// when absent).

#include <memory>
#include <string>

#include "engine/mesh/material.h"
#include "engine/serial/value_codec.h"

namespace carvex {

class ComponentTypes;

/// Registers MeshRenderer (field "materials": a list of material values) and MeshShape with its
/// settings. Running it twice is harmless.
void RegisterMeshTypes(ComponentTypes& types);

/// Material values in files; shared between the components that read the same list.
template <>
struct ValueCodec<std::shared_ptr<const Material>> : PlainCodec {
  static constexpr FieldKind kKind = FieldKind::Custom;
  static std::string TypeName() { return "material"; }
  static bool Read(const Json& j, std::shared_ptr<const Material>& out, ReadContext& ctx);
  static Json Write(const std::shared_ptr<const Material>& material, WriteContext& ctx);
};

}  // namespace carvex
