// The replaced global operators live in this file, beside the counter: a program that uses
// AllocationScope pulls this object out of the library and with it every replacement, so no
// allocation form can slip past uncounted.
#include "support/allocation_counter.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<int> g_openScopes{0};
std::atomic<size_t> g_allocations{0};

void Note() {
  if (g_openScopes.load(std::memory_order_relaxed) > 0)
    g_allocations.fetch_add(1, std::memory_order_relaxed);
}

// The standard behaviour of operator new on failure: ask the new-handler, then give up.
bool RetryAfterFailure() {
  std::new_handler handler = std::get_new_handler();
  if (!handler) return false;
  handler();
  return true;
}

void* Allocate(std::size_t size) {
  Note();
  size = std::max<std::size_t>(size, 1);
  for (;;) {
    if (void* p = std::malloc(size)) return p;
    if (!RetryAfterFailure()) throw std::bad_alloc();
  }
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
  Note();
  // aligned_alloc wants an alignment malloc can honour and a size that is a multiple of it.
  const std::size_t a = std::max(static_cast<std::size_t>(align), sizeof(void*));
  size = (std::max<std::size_t>(size, 1) + a - 1) / a * a;
  for (;;) {
    if (void* p = std::aligned_alloc(a, size)) return p;
    if (!RetryAfterFailure()) throw std::bad_alloc();
  }
}

template <typename F>
void* NoThrow(F allocate) noexcept {
  try {
    return allocate();
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

namespace carvex::testing {

AllocationScope::AllocationScope() {
  g_openScopes.fetch_add(1);
  start_ = g_allocations.load();
}

AllocationScope::~AllocationScope() { g_openScopes.fetch_sub(1); }

size_t AllocationScope::Count() const { return g_allocations.load() - start_; }

}  // namespace carvex::testing

// Optimising g++ inlines the replaced pairs and then mistakes malloc/free inside them for a
// mismatched new/free.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

// Every form hands out memory from malloc or aligned_alloc, so every delete gives it to free.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return NoThrow([size] { return Allocate(size); });
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return NoThrow([size] { return Allocate(size); });
}
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) {
  return AllocateAligned(size, align);
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return NoThrow([size, align] { return AllocateAligned(size, align); });
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return NoThrow([size, align] { return AllocateAligned(size, align); });
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
