#pragma once
// PooledObject: the base of objects that the ReferencePool recycles (event arguments, mostly).

namespace carvex {

class PooledObject {
 public:
  PooledObject() = default;
  virtual ~PooledObject() = default;
  PooledObject(const PooledObject&) = delete;
  PooledObject& operator=(const PooledObject&) = delete;

  /// Returns the object to its blank state. The reference pool calls it when the object is
  /// released, before anyone can acquire it again.
  virtual void Clear() = 0;

 private:
  friend class ReferencePool;
  bool inPool_ = false;  ///< waiting in the pool; a second release is refused
};

}  // namespace carvex
