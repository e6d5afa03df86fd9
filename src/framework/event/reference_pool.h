#pragma once
// ReferencePool: process-wide free lists of PooledObjects, one per concrete type. Acquire hands
// out a blank object (a released one when there is one, a new one otherwise); Release clears it
// and keeps it. Once a type's pool holds enough objects, acquiring and releasing allocate nothing.
// Safe to use from any thread.

#include <cstddef>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

#include "framework/event/pooled_object.h"

namespace carvex {

class ReferencePool {
 public:
  /// A blank T. The caller owns it until it hands it back with Release (or gives it to a code
  /// path that does, like EventPool::Fire).
  template <typename T>
  static T* Acquire() {
    static_assert(std::is_base_of_v<PooledObject, T>, "pooled types derive from PooledObject");
    return static_cast<T*>(AcquireOf(typeid(T), &Make<T>));
  }

  /// Clears `object` and keeps it for the next Acquire of its type. nullptr is ignored; an object
  /// already in the pool is refused with an error line.
  static void Release(PooledObject* object);

  /// Makes sure at least `count` blank T wait in the pool, so that the first acquires allocate
  /// nothing either.
  template <typename T>
  static void Reserve(size_t count) {
    static_assert(std::is_base_of_v<PooledObject, T>, "pooled types derive from PooledObject");
    ReserveOf(typeid(T), &Make<T>, count);
  }

  /// What a type's pool holds: blank objects waiting, objects handed out, objects ever made.
  struct Counts {
    size_t free = 0;
    size_t inUse = 0;
    size_t created = 0;
  };
  template <typename T>
  static Counts CountsOf() {
    return CountsOf(typeid(T));
  }
  static Counts CountsOf(std::type_index type);

 private:
  using MakeFn = PooledObject* (*)();
  template <typename T>
  static PooledObject* Make() {
    return new T();
  }
  static PooledObject* AcquireOf(std::type_index type, MakeFn make);
  static void ReserveOf(std::type_index type, MakeFn make, size_t count);
};

}  // namespace carvex
