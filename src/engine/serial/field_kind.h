#pragma once
// FieldKind: what sort of value a described component field holds, for the inspector and for
// tools that edit fields without knowing the component's C++ type.

#include <string>
#include <typeindex>

namespace carvex {

enum class FieldKind {
  None,          ///< no element (the element kind of a field that is not a list)
  Bool,
  Int,           ///< any integer type
  Float,
  Double,
  String,
  Enum,          ///< written by name when names are registered, else as an integer
  Vec2,
  Vec3,
  Vec4,
  Quat,          ///< [x, y, z, w], or [x, y, z] Euler degrees when read
  Color,         ///< [r, g, b, a] or "#RRGGBB[AA]"
  ObjectRef,     ///< Ref<SceneObject>, written as a path
  ComponentRef,  ///< Ref<SomeComponent>, written as "Path:Type"
  Asset,         ///< AssetRef<T>, written as an asset path
  List,          ///< std::vector of another kind
  Custom,        ///< a module's own value type with its own ValueCodec
};

/// "float", "componentRef", ... as shown by the inspector.
const char* FieldKindName(FieldKind kind);

/// A readable C++ type name for messages ("PlayerBlade", not "11PlayerBlade"); the engine's
/// namespace prefix is dropped.
std::string DisplayTypeName(std::type_index type);

}  // namespace carvex
