#pragma once
// Singleton<T>: one process-wide instance of T, made on first use with T's constructor without
// arguments (which T may keep private by befriending Singleton<T>).

template <typename T>
class Singleton {
 public:
  /// The instance; the same object for the whole run.
  static T& Instance() {
    static T* instance = new T();  // never destroyed: it outlives every scene and static user
    return *instance;
  }

 protected:
  Singleton() = default;
  ~Singleton() = default;
  Singleton(const Singleton&) = delete;
  Singleton& operator=(const Singleton&) = delete;
};
