#pragma once
// Counts heap allocations made through operator new in this test program, so tests can hold
// code to its no-allocation promises. The replacement lives in its own file so the compiler
// never sees new and delete inlined together.

#include <cstddef>

namespace carvex::testing {

/// Allocations made so far by the whole program.
size_t AllocationCount();

}  // namespace carvex::testing
