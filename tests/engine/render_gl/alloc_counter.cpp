/*
 * Replaces the global operator new and delete with malloc and free, counting requests per thread
 * while that thread has an AllocationScope open.
 */
#include "alloc_counter.h"

#include <cstdlib>
#include <new>

namespace {

thread_local int64_t t_allocations = 0;
// A depth rather than a flag, so closing an inner scope leaves an outer one counting.
thread_local int t_open = 0;

void* Allocate(std::size_t size) {
  if (t_open) ++t_allocations;
  // malloc(0) may return null, which would pass for a failure, so zero bytes become one.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  // Cannot go through Allocate, which throws; this form reports failure as null.
  if (t_open) ++t_allocations;
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (t_open) ++t_allocations;
  return std::malloc(size ? size : 1);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace carvex::testing {

// The total is never reset: opened at 5 and read at 8, a scope reports 3.
AllocationScope::AllocationScope() : start_(t_allocations) { ++t_open; }
AllocationScope::~AllocationScope() { --t_open; }
int64_t AllocationScope::Count() const { return t_allocations - start_; }

}  // namespace carvex::testing
