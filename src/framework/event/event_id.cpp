#include "framework/event/event_id.h"

#include <atomic>

namespace carvex {
namespace {
// Constant-initialised, so classes that take their id during static initialisation in other
// files see a working counter.
constinit std::atomic<int> gNextEventId{1};
}  // namespace

int AllocateEventId() { return gNextEventId.fetch_add(1, std::memory_order_relaxed); }

}  // namespace carvex
