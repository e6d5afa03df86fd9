#pragma once
// ProcedureFactory: makes procedures from the type names the launch scene lists. The game
// registers each procedure class once at start-up (before scenes load), from its own code: a
// registration hidden in a static object of a static library would be dropped by the linker.

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "framework/procedure/procedure.h"

namespace carvex {

class ProcedureFactory {
 public:
  /// Makes procedure class T known as `typeName` ("Kestrel.Procedure.ProcedureLaunch").
  /// Registering the same pair again is harmless; a name taken by another type is refused with a
  /// log line.
  template <typename T>
  static bool Register(std::string typeName) {
    static_assert(std::is_base_of_v<Procedure, T>, "procedures derive from Procedure");
    return Add(std::move(typeName), typeid(T), [] { return std::unique_ptr<Procedure>(new T()); });
  }

  /// A new procedure of the class registered under `typeName`, or nullptr (logged).
  static std::unique_ptr<Procedure> Create(std::string_view typeName);
  static bool IsRegistered(std::string_view typeName);
  /// Every registered name, in registration order.
  static std::vector<std::string> Names();

 private:
  using MakeFn = std::unique_ptr<Procedure> (*)();
  static bool Add(std::string typeName, std::type_index type, MakeFn make);
};

}  // namespace carvex
