#pragma once
// ComponentTypes: the registry of component types that templates and scenes can name. Each
// type registers once, by name, with its field descriptor. Modules expose an explicit
// registration function called at startup (`void RegisterPhysicsTypes(ComponentTypes&)`), so
// that linking static libraries never drops a registration; Default() is the process-wide
// registry those functions fill.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/serial/component_type.h"
#include "engine/serial/fields.h"

namespace carvex {

template <typename C>
concept DescribesOwnFields = requires(Fields<C>& f) { C::DescribeFields(f); };

class ComponentTypes {
 public:
  ComponentTypes() = default;
  ComponentTypes(const ComponentTypes&) = delete;
  ComponentTypes& operator=(const ComponentTypes&) = delete;

  /// Registers C as `name`, described by `describe(Fields<C>&)`. Registering the same type
  /// under the same name again does nothing (registration functions may run twice); a name or
  /// a type already taken by another registration is refused with an error line (nullptr).
  template <typename C, typename Describe>
  const ComponentType* Register(std::string name, Describe&& describe) {
    static_assert(std::is_base_of_v<Component, C>, "only components can be registered");
    bool fresh = false;
    ComponentType* type = Add(std::move(name), typeid(C), FactoryOf<C>(), fresh);
    if (type && fresh) {
      Fields<C> fields(*type, *this);
      describe(fields);
    }
    return type;
  }
  /// Registers C with its own `static void DescribeFields(Fields<C>&)`, or with no fields.
  template <typename C>
  const ComponentType* Register(std::string name) {
    return Register<C>(std::move(name), [](Fields<C>& f) {
      if constexpr (DescribesOwnFields<C>) C::DescribeFields(f);
      else (void)f;
    });
  }

  const ComponentType* Find(std::string_view name) const;
  const ComponentType* Find(std::type_index type) const;
  template <typename C>
  const ComponentType* Find() const { return Find(std::type_index(typeid(C))); }
  /// The descriptor of a component's own (most derived) type, or nullptr.
  const ComponentType* TypeOf(const Component& component) const {
    return Find(std::type_index(typeid(component)));
  }

  /// Every registered type, in registration order.
  const std::vector<std::unique_ptr<ComponentType>>& All() const { return types_; }

  /// The process-wide registry.
  static ComponentTypes& Default();

 private:
  template <typename C>
  static ComponentType::Factory FactoryOf() {
    if constexpr (std::is_default_constructible_v<C> && !std::is_abstract_v<C>)
      return []() -> std::unique_ptr<Component> { return std::make_unique<C>(); };
    else
      return nullptr;
  }
  ComponentType* Add(std::string name, std::type_index type, ComponentType::Factory factory,
                     bool& fresh);

  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::vector<std::unique_ptr<ComponentType>> types_;
  std::unordered_map<std::string, ComponentType*, Hash, std::equal_to<>> byName_;
  std::unordered_map<std::type_index, ComponentType*> byType_;
};

template <typename C>
template <typename B>
Fields<C>& Fields<C>::Inherit() {
  static_assert(std::is_base_of_v<B, C>, "Inherit takes a base type of the component");
  const ComponentType* base = types_.template Find<B>();
  if (!base) {
    Log::Error(Str(type_.Name(), ": base type ", DisplayTypeName(typeid(B)),
                   " is not registered; its fields are not inherited"));
    return *this;
  }
  // Base fields cast to B, which a C is, so the same descriptors serve the derived type.
  for (const auto& field : base->FieldList()) type_.AddField(field);
  return *this;
}

}  // namespace carvex
