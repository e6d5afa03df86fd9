#pragma once
// ScratchHashMap and ScratchBuffer: reusable work memory for the mesh slicer. Both keep their
// storage between uses, so a steady stream of same-sized jobs allocates nothing after warm-up.

#include <cstdint>
#include <memory>
#include <vector>

namespace carvex {

/// Open-addressing map from a 64-bit hash to a 32-bit value. Reset forgets every entry in O(1)
/// (entries carry a round stamp); the caller's equality test settles hash collisions.
class ScratchHashMap {
 public:
  /// Starts a new round with room for about `expected` entries before it has to grow.
  void Reset(size_t expected) {
    size_t want = 16;
    while (want < expected * 2) want <<= 1;
    if (want > slots_.size()) {
      slots_.assign(want, Slot{});
      stamp_ = 0;
    }
    if (++stamp_ == 0) {  // stamps wrapped: old entries could look current
      for (Slot& s : slots_) s.stamp = 0;
      stamp_ = 1;
    }
    mask_ = slots_.size() - 1;
    count_ = 0;
  }

  /// The value stored under `hash` for which `same(value)` holds, or `value` newly stored.
  /// Returns the value and whether it was inserted.
  template <typename Same>
  std::pair<uint32_t, bool> FindOrInsert(uint64_t hash, Same&& same, uint32_t value) {
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    for (size_t i = Mix(hash) & mask_;; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (s.stamp != stamp_) {
        s = {hash, value, stamp_};
        ++count_;
        return {value, true};
      }
      if (s.hash == hash && same(s.value)) return {s.value, false};
    }
  }

  size_t Size() const { return count_; }

 private:
  struct Slot {
    uint64_t hash = 0;
    uint32_t value = 0;
    uint32_t stamp = 0;
  };

  static uint64_t Mix(uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return h;
  }

  void Grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(old.size() * 2, Slot{});
    mask_ = slots_.size() - 1;
    const uint32_t live = stamp_;
    stamp_ = 1;
    for (const Slot& s : old) {
      if (s.stamp != live) continue;
      size_t i = Mix(s.hash) & mask_;
      while (slots_[i].stamp == stamp_) i = (i + 1) & mask_;
      slots_[i] = {s.hash, s.value, stamp_};
    }
  }

  std::vector<Slot> slots_;
  size_t mask_ = 0;
  size_t count_ = 0;
  uint32_t stamp_ = 0;
};

/// Uninitialised array that only grows; contents are not kept across Ensure calls that grow.
template <typename T>
class ScratchBuffer {
 public:
  T* Ensure(size_t n) {
    if (n > capacity_) {
      data_.reset(new T[n]);
      capacity_ = n;
    }
    return data_.get();
  }
  T* Data() const { return data_.get(); }

 private:
  std::unique_ptr<T[]> data_;
  size_t capacity_ = 0;
};

}  // namespace carvex
