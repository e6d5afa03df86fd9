/*
 * Supplies the readable text for field kinds and C++ types that messages and the inspector show.
 */
#include "engine/serial/field_kind.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace carvex {

const char* FieldKindName(FieldKind kind) {
  switch (kind) {
    case FieldKind::None: return "none";
    case FieldKind::Bool: return "bool";
    case FieldKind::Int: return "int";
    case FieldKind::Float: return "float";
    case FieldKind::Double: return "double";
    case FieldKind::String: return "string";
    case FieldKind::Enum: return "enum";
    case FieldKind::Vec2: return "vec2";
    case FieldKind::Vec3: return "vec3";
    case FieldKind::Vec4: return "vec4";
    case FieldKind::Quat: return "quat";
    case FieldKind::Color: return "color";
    case FieldKind::ObjectRef: return "objectRef";
    case FieldKind::ComponentRef: return "componentRef";
    case FieldKind::Asset: return "asset";
    case FieldKind::List: return "list";
    case FieldKind::Custom: return "custom";
  }
  // Reached only by a value outside the enumerators; without a default label, compilers can warn
  // when a new kind has no case.
  return "none";
}

std::string DisplayTypeName(std::type_index type) {
  int status = 0;
  // __cxa_demangle allocates its result with malloc, hence std::free as the deleter; if it fails,
  // the raw type name is used.
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  const std::string prefix = "carvex::";
  // Also strips template arguments: "carvex::Ref<carvex::SceneObject>" becomes "Ref<SceneObject>".
  // The search resumes at `at` because the erase shifts the remaining text there.
  for (size_t at = name.find(prefix); at != std::string::npos; at = name.find(prefix, at))
    name.erase(at, prefix.size());
  return name;
}

}  // namespace carvex
