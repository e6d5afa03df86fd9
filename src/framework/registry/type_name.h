#pragma once
// Readable C++ type names for log lines ("Kestrel::Procedure::ProcedureLaunch" rather than the
// compiler's mangled name).

#include <string>
#include <typeindex>
#include <typeinfo>

namespace carvex {

/// The demangled name of `type`; the raw name when it cannot be demangled.
std::string ReadableTypeName(const std::type_info& type);
std::string ReadableTypeName(std::type_index type);

}  // namespace carvex
