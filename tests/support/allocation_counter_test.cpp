// The allocation counter must see what it is meant to catch, or every "allocates nothing" check
// built on it proves nothing.
#include "support/allocation_counter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <new>
#include <thread>

namespace carvex::testing {
namespace {

// Over-aligned, so `new` of it takes the std::align_val_t forms.
struct alignas(64) Wide {
  char bytes[64];
};

bool Aligned(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % alignof(Wide) == 0; }

// Each form allocates once and frees through its matching delete. The pointers are volatile so
// the optimiser cannot drop a new/delete pair as unused.
struct Form {
  const char* name;
  bool (*run)();  // returns whether the memory came back suitably aligned
};
constexpr Form kForms[] = {
    {"new", [] { int* volatile p = new int(1); delete p; return true; }},
    {"new[]", [] { int* volatile p = new int[3]; delete[] p; return true; }},
    {"nothrow new", [] { int* volatile p = new (std::nothrow) int(1); delete p; return true; }},
    {"nothrow new[]", [] { int* volatile p = new (std::nothrow) int[3]; delete[] p; return true; }},
    {"aligned new", [] { Wide* volatile p = new Wide; bool ok = Aligned(p); delete p; return ok; }},
    {"aligned new[]",
     [] { Wide* volatile p = new Wide[3]; bool ok = Aligned(p); delete[] p; return ok; }},
    {"aligned nothrow new",
     [] { Wide* volatile p = new (std::nothrow) Wide; bool ok = Aligned(p); delete p; return ok; }},
    {"aligned nothrow new[]",
     [] {
       Wide* volatile p = new (std::nothrow) Wide[3];
       bool ok = Aligned(p);
       delete[] p;
       return ok;
     }},
};

TEST(AllocationScope, SeesEachFormOfNewOnceAndNothingBeforeItsStart) {
  for (const Form& form : kForms) {
    form.run();  // made before the scope: not counted
    AllocationScope scope;
    const size_t atStart = scope.Count();
    const bool aligned = form.run();
    const size_t counted = scope.Count();
    EXPECT_EQ(atStart, 0u) << form.name;
    EXPECT_EQ(counted, 1u) << form.name;
    EXPECT_TRUE(aligned) << form.name;
  }
}

TEST(AllocationScope, CountsOtherThreadsAndNestedScopesSeeTheirOwnStretch) {
  std::atomic<int> stage{0};
  std::thread worker([&stage] {  // started before the scope: its own set-up is not counted
    while (stage.load() != 1) std::this_thread::yield();
    int* volatile p = new int(1);
    delete p;
    stage.store(2);
  });
  size_t outerCount = 0, innerCount = 0, fromWorker = 0;
  {
    AllocationScope outer;
    stage.store(1);
    while (stage.load() != 2) std::this_thread::yield();
    fromWorker = outer.Count();
    {
      AllocationScope inner;
      int* volatile p = new int(2);
      delete p;
      innerCount = inner.Count();
    }
    outerCount = outer.Count();
  }
  worker.join();
  EXPECT_EQ(fromWorker, 1u);
  EXPECT_EQ(innerCount, 1u);
  EXPECT_EQ(outerCount, 2u);
}

}  // namespace
}  // namespace carvex::testing
