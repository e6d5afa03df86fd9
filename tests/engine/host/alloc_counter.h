#pragma once
// Counts heap allocations made through operator new on the calling thread, so a test can show
// that a steady path allocates nothing. Linked into a test program it replaces operator new.

#include <cstddef>

namespace carvex::testing {

/// Allocations made through operator new on this thread so far.
size_t AllocationCount();

}  // namespace carvex::testing
