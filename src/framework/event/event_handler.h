#pragma once
// EventHandler: a member function bound to its object, called with (sender, event arguments).
// Two handlers are the same handler when they bind the same method to the same object, so code
// unsubscribes by building a fresh handler: EventHandler(this, &GameForm::OnMapLevelUpEvent).
// A handler bound to an engine Object (a component, a scene object) notices when that object is
// gone, and the event pool drops it instead of calling into freed memory.

#include <cstring>
#include <memory>
#include <type_traits>

#include "engine/scene/object.h"

namespace carvex {

class EventArgs;

class EventHandler {
 public:
  /// A free function handler (identity: the function).
  using Function = void (*)(Object* sender, const EventArgs& e);

  EventHandler() = default;

  /// `method` of `target`; `target` may be of a class derived from the method's class.
  template <typename T, typename C>
    requires std::is_base_of_v<C, T>
  EventHandler(T* target, void (C::*method)(Object* sender, const EventArgs& e)) {
    Bind<T, C>(target, method);
  }
  template <typename T, typename C>
    requires std::is_base_of_v<C, T>
  EventHandler(T* target, void (C::*method)(Object* sender, const EventArgs& e) const) {
    Bind<T, C>(target, method);
  }
  EventHandler(Function function) {
    if (!function) return;
    std::memcpy(method_, &function, sizeof function);
    thunk_ = &CallFunction;
  }

  /// Calls the handler. Only for handlers that are not empty and whose target is alive.
  void operator()(Object* sender, const EventArgs& e) const { thunk_(*this, sender, e); }

  /// True for a default-made handler, or one made from a null object or method.
  bool IsEmpty() const { return thunk_ == nullptr; }
  /// False once the engine Object the handler is bound to has been removed.
  bool TargetAlive() const { return !life_ || life_->target != nullptr; }

  /// Same object and same method (or same free function).
  friend bool operator==(const EventHandler& a, const EventHandler& b) {
    return a.target_ == b.target_ && std::memcmp(a.method_, b.method_, kMethodBytes) == 0;
  }

 private:
  // A member-function pointer is two words under the Itanium C++ ABI (GCC and Clang, every target
  // we build for).
  static constexpr size_t kMethodBytes = 2 * sizeof(void*);
  using Thunk = void (*)(const EventHandler& self, Object* sender, const EventArgs& e);

  template <typename T, typename C, typename M>
  void Bind(T* target, M method) {
    static_assert(sizeof(M) <= kMethodBytes, "member function pointer larger than expected");
    if (!target || !method) return;
    C* object = target;
    target_ = const_cast<void*>(static_cast<const void*>(object));
    std::memcpy(method_, &method, sizeof method);
    thunk_ = &CallMember<C, M>;
    if constexpr (std::is_base_of_v<Object, T>) life_ = static_cast<const Object*>(target)->Token();
  }

  template <typename C, typename M>
  static void CallMember(const EventHandler& self, Object* sender, const EventArgs& e) {
    M method;
    std::memcpy(&method, self.method_, sizeof method);
    (static_cast<C*>(self.target_)->*method)(sender, e);
  }
  static void CallFunction(const EventHandler& self, Object* sender, const EventArgs& e) {
    Function function;
    std::memcpy(&function, self.method_, sizeof function);
    function(sender, e);
  }

  void* target_ = nullptr;
  alignas(void*) unsigned char method_[kMethodBytes] = {};
  Thunk thunk_ = nullptr;
  std::shared_ptr<LifeToken> life_;  ///< set when the target is an engine Object
};

}  // namespace carvex
