#include "autoplay/trial_pool.h"

#include <algorithm>
#include <string>
#include <system_error>

#if defined(__linux__)
#include <sched.h>
#endif

#include "engine/core/log.h"

namespace autoplay {

unsigned TrialPool::DefaultThreads() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  return 1;  // a browser build without threads
#else
  unsigned hardware = std::thread::hardware_concurrency();
#if defined(__linux__)
  // The processors this process may run on (fewer under taskset or a container's limit).
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const unsigned allowed = static_cast<unsigned>(CPU_COUNT(&set));
    if (allowed > 0 && (hardware == 0 || allowed < hardware)) hardware = allowed;
  }
#endif
  return std::clamp(hardware, 1u, 4u);
#endif
}

TrialPool::TrialPool(unsigned threads) {
  if (threads <= 1) return;
  workers_.reserve(threads - 1);
  try {
    for (unsigned i = 1; i < threads; ++i) workers_.emplace_back([this] { Work(); });
  } catch (const std::system_error& e) {
    // Fewer threads only make planning slower, never different.
    carvex::Log::Warning(std::string("autoplay: planning on ") + std::to_string(workers_.size() + 1) +
                         " thread(s), no more could start: " + e.what());
  }
}

TrialPool::~TrialPool() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : workers_) t.join();
}

namespace {

/// A planning step hands out its batches a few microseconds apart: a thread that waits that long
/// before it sleeps is there for the next one without the cost of waking up.
constexpr int kSpins = 4000;

/// One turn of that wait. Now and then it gives the processor away, so on a busy machine a
/// waiting thread does not keep the one with work from running.
inline void Pause(int turn) {
  if (turn % 64 == 63) {
    std::this_thread::yield();
    return;
  }
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

}  // namespace

void TrialPool::Take() {
  for (size_t i = next_.fetch_add(1, std::memory_order_relaxed); i < count_;
       i = next_.fetch_add(1, std::memory_order_relaxed))
    fn_(context_, i);
}

void TrialPool::Run(size_t count, JobFn fn, void* context) {
  if (count == 0) return;
  if (workers_.empty() || count == 1) {
    for (size_t i = 0; i < count; ++i) fn(context, i);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    fn_ = fn;
    context_ = context;
    count_ = count;
    next_.store(0, std::memory_order_relaxed);
    busy_.store(workers_.size(), std::memory_order_relaxed);
    batch_.fetch_add(1, std::memory_order_release);
  }
  wake_.notify_all();
  Take();
  for (int i = 0; i < kSpins && busy_.load(std::memory_order_acquire) != 0; ++i) Pause(i);
  if (busy_.load(std::memory_order_acquire) == 0) return;
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return busy_.load(std::memory_order_acquire) == 0; });
}

void TrialPool::Work() {
  uint64_t seen = 0;
  for (;;) {
    for (int i = 0; i < kSpins && batch_.load(std::memory_order_relaxed) == seen; ++i) Pause(i);
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stop_ || batch_.load(std::memory_order_relaxed) != seen; });
      if (stop_) return;
      seen = batch_.load(std::memory_order_relaxed);
    }
    Take();
    if (busy_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      // Taking the lock orders this with the caller's check before it sleeps.
      { std::lock_guard lock(mutex_); }
      done_.notify_one();
    }
  }
}

}  // namespace autoplay
