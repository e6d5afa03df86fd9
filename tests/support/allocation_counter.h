#pragma once
// Counts heap allocations, so a test can hold code to its promise that a steady frame allocates
// nothing. A test program that links carvex_test_alloc gets replaced global operator new and
// delete (every replaceable form: plain, array, nothrow, aligned, sized); they count on every
// thread while at least one AllocationScope is alive, and hand memory out from malloc.

#include <cstddef>

namespace carvex::testing {

/// Counts the heap allocations made on any thread from its construction to its destruction.
/// Scopes may nest or overlap; each one sees every allocation made while it is alive.
class AllocationScope {
 public:
  AllocationScope();
  ~AllocationScope();
  AllocationScope(const AllocationScope&) = delete;
  AllocationScope& operator=(const AllocationScope&) = delete;

  /// Allocations (calls of any operator new) since this scope was made.
  size_t Count() const;

 private:
  size_t start_;
};

}  // namespace carvex::testing
