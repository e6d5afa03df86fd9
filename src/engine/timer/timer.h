#pragma once
// Timer: the handle game code keeps to a timer started on a TimerSystem. Handles are small values
// checked against a generation, so a handle to a timer that has finished, was cancelled or lost
// its owner stays safe to use: it reads as done and every call on it does nothing. A handle must
// not be used after the world (and so the TimerSystem that made it) is gone.

#include <cstdint>

namespace carvex {

class TimerSystem;

class Timer {
 public:
  /// An empty handle: done, every call does nothing.
  Timer() = default;

  /// Stops the timer for good; its completion action does not run. Safe from inside any timer
  /// action, the timer's own included (a looping timer then fires no more).
  void Cancel();
  /// Stops the countdown where it is; the timer keeps its place in time until Resume.
  void Pause();
  void Resume();

  /// True once a one-shot timer has fired, or the timer was cancelled or its owner destroyed
  /// (and for an empty handle). A looping timer is never done by itself.
  bool IsDone() const;
  bool IsPaused() const;
  /// Seconds counted towards the next firing (0 when done).
  float Elapsed() const;

  friend bool operator==(const Timer& a, const Timer& b) = default;

 private:
  friend class TimerSystem;
  Timer(TimerSystem* system, uint32_t index, uint32_t generation)
      : system_(system), index_(index), generation_(generation) {}

  TimerSystem* system_ = nullptr;
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
};

}  // namespace carvex
