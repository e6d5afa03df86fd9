#pragma once
// TrialPool: a few threads made once that share out a batch of independent jobs with the calling
// thread. The planner gives it the trial flights of one tap window (each flown from its own copy
// of the knife's state through the same read-only level), then reads the results in the order it
// would have flown them, so a plan is the same with any number of threads. A batch allocates
// nothing; the threads are joined when the pool goes.
//
//   autoplay::TrialPool pool(autoplay::TrialPool::DefaultThreads());
//   pool.ForEach(n, [&](size_t i) { ends[i] = Fly(starts[i]); });

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace autoplay {

class TrialPool {
 public:
  /// `threads` counts the calling thread: 1 (or 0) makes no thread and runs every job inline.
  explicit TrialPool(unsigned threads);
  ~TrialPool();
  TrialPool(const TrialPool&) = delete;
  TrialPool& operator=(const TrialPool&) = delete;

  /// min(4, the processors this process may run on); 1 where threads are not available.
  static unsigned DefaultThreads();

  /// Threads that take jobs, the calling one included.
  unsigned Threads() const { return static_cast<unsigned>(workers_.size()) + 1; }

  /// Calls `job(i)` once for every i in [0, count), on the pool's threads and the calling one, and
  /// returns when all are done. Jobs must not touch each other's data or call the pool.
  template <class Job>
  void ForEach(size_t count, Job&& job) {
    Run(count, [](void* context, size_t i) { (*static_cast<std::remove_reference_t<Job>*>(context))(i); },
        const_cast<void*>(static_cast<const void*>(&job)));
  }

 private:
  using JobFn = void (*)(void*, size_t);
  void Run(size_t count, JobFn fn, void* context);
  void Take();
  void Work();

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  /// Counts batches, so a worker knows a new one from the one it finished. Written under the
  /// mutex; read without it while a worker waits a moment for the next batch before sleeping.
  std::atomic<uint64_t> batch_{0};
  bool stop_ = false;
  std::atomic<size_t> busy_{0};  ///< workers still in the current batch
  JobFn fn_ = nullptr;
  void* context_ = nullptr;
  size_t count_ = 0;
  std::atomic<size_t> next_{0};
};

}  // namespace autoplay
