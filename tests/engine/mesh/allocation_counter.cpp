/*
 * Replaces global new and delete with malloc and free, counting each request atomically.
 */
#include "allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<size_t> g_allocations{0};
}

void* operator new(std::size_t n) {
  ++g_allocations;
  // malloc(0) may return null, which would look like exhausted memory.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace carvex::testing {
size_t AllocationCount() {
  return g_allocations.load();
}
}  // namespace carvex::testing
