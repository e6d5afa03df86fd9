#pragma once
// Ref<T>: a weak handle to a scene object or component. It reads empty once the target has been
// removed (at the end of the frame in which it was destroyed). Copying a Ref never allocates.

#include <memory>
#include <type_traits>

#include "engine/scene/object.h"

namespace carvex {

template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { Reset(target); }
  Ref(T& target) { Reset(&target); }
  template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) {
    Reset(other.Get());
  }

  /// The target, or nullptr when it is gone or was never set.
  T* Get() const { return token_ && token_->target ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsEmpty() const { return Get() == nullptr; }

  void Reset(T* target = nullptr) {
    ptr_ = target;
    token_ = target ? static_cast<const Object*>(target)->Token() : nullptr;
  }

  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<LifeToken> token_;
};

}  // namespace carvex
