#pragma once
// Counts C++ heap allocations made on the calling thread while a scope is open (the test
// program replaces the global operator new to do so).

#include <cstdint>

namespace carvex::testing {

class AllocationScope {
 public:
  AllocationScope();
  ~AllocationScope();
  /// Allocations on this thread since the scope opened.
  int64_t Count() const;

 private:
  int64_t start_;
};

}  // namespace carvex::testing
