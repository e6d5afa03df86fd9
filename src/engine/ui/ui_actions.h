#pragma once
// UIActions: handlers that templates name by text, such as a button's "onClick":
// "WinForm.ClickAddCoin". A component type registers its actions once under its type name; a
// named action then runs on the nearest component of that type on the calling object or one of
// its ancestors (the form that holds the button). A bare name ("ClickAddCoin") runs on the nearest
// component of any type that registered it. Main thread only.

#include <functional>
#include <string>
#include <string_view>

#include "engine/scene/component.h"
#include "engine/ui/pointer_handler.h"

namespace carvex {

class UIActions {
 public:
  /// Runs an action on a component of the registered type.
  using Handler = std::function<void(Component& target, const PointerEvent& e)>;
  /// True when a component is of the registered type.
  using Matcher = bool (*)(const Component&);

  /// Registers `method` of T as `typeName.action`. A later registration of the same name
  /// replaces the earlier one.
  template <typename T>
  static void Register(std::string_view typeName, std::string_view action, void (T::*method)()) {
    Add(typeName, action, &Matches<T>,
        [method](Component& c, const PointerEvent&) { (static_cast<T&>(c).*method)(); });
  }
  /// As above, for a method that takes the pointer event (a drag handler reading the position).
  template <typename T>
  static void Register(std::string_view typeName, std::string_view action,
                       void (T::*method)(const PointerEvent&)) {
    Add(typeName, action, &Matches<T>,
        [method](Component& c, const PointerEvent& e) { (static_cast<T&>(c).*method)(e); });
  }
  static void Add(std::string_view typeName, std::string_view action, Matcher matches,
                  Handler handler);

  /// Runs the action `name` ("Type.Action" or "Action") on the nearest matching component on
  /// `from` or its ancestors (active and enabled ones only). Returns false and logs a warning
  /// when the name is unknown or nothing matches.
  static bool Invoke(std::string_view name, SceneObject& from, const PointerEvent& e = {});
  /// True when an action of that name is registered.
  static bool IsRegistered(std::string_view name);

 private:
  template <typename T>
  static bool Matches(const Component& c) {
    return dynamic_cast<const T*>(&c) != nullptr;
  }
};

}  // namespace carvex
