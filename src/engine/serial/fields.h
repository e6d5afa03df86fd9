#pragma once
// Fields<C>: the builder a component type describes its fields with when it registers:
//
//   types.Register<PlayerControl>("PlayerControl", [](Fields<PlayerControl>& f) {
//     f.Field("force", &PlayerControl::force);
//     f.Field("KinfesParent", &PlayerControl::KinfesParent);
//   });
//
// A field's name is the member name in files; its kind follows from the member's type (see
// value_codec.h). Private members can be described from a static member function of the
// component, `static void DescribeFields(Fields<PlayerControl>& f)`, which Register finds.

#include <memory>
#include <string>
#include <type_traits>

#include "engine/core/log.h"
#include "engine/serial/component_type.h"
#include "engine/serial/field_info.h"

namespace carvex {

class ComponentTypes;

template <typename C>
class Fields {
 public:
  Fields(ComponentType& type, const ComponentTypes& types) : type_(type), types_(types) {}

  /// Describes the data member `member` (of C or one of its bases) as the field `name`.
  template <typename V, typename Owner>
  Fields& Field(std::string name, V Owner::*member) {
    static_assert(std::is_base_of_v<Owner, C>, "the member must belong to the component type");
    if (name == "type" || name == "enabled") {
      Log::Error(Str(type_.Name(), ": field name '", name, "' is reserved; field not described"));
      return *this;
    }
    auto field = std::make_shared<MemberField<C, V, Owner>>(name, member);
    if (!type_.AddField(std::move(field)))
      Log::Error(Str(type_.Name(), ": field '", name, "' described twice; the first one stays"));
    return *this;
  }

  /// Takes over every field of the registered base type B, in its order (register B first).
  template <typename B>
  Fields& Inherit();

  const ComponentType& Type() const { return type_; }

 private:
  ComponentType& type_;
  const ComponentTypes& types_;
};

}  // namespace carvex
