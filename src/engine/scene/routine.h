#pragma once
// Deferred routines: C++20 coroutines that a component runs over several frames.
//
//   Routine IEAddCoin(bool fly) { ...; co_await Wait(0.5); ...; co_await IEOther(); }
//   StartRoutine(IEAddCoin(true));
//
// A Routine is eager: its first step runs inside the call that creates it, up to its first
// co_await. Awaitables: Wait(seconds) in game time, WaitReal(seconds), NextFrame(), EndOfFrame(),
// NextPhysicsStep(), and another Routine (runs it to its end, then continues). A started routine
// belongs to its component: it ends when the component's object is destroyed or deactivated, or on
// StopAllRoutines(), and is never resumed after.

#include <coroutine>
#include <cstdint>

namespace carvex {

class RoutineScheduler;
struct RoutineTask;

enum class RoutineWait : uint8_t { None, GameTime, RealTime, NextFrame, EndOfFrame, PhysicsStep };

class [[nodiscard]] Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    RoutineTask* task = nullptr;          ///< set once the outermost routine is started
    std::coroutine_handle<> continuation;  ///< the routine awaiting this one, if nested
    Handle child;                          ///< the nested routine this one awaits, if any
    RoutineWait pendingWait = RoutineWait::None;  ///< wait requested before being started
    double pendingSeconds = 0.0;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
#if defined(__EMSCRIPTEN__)
      // The browser build's compiler cannot hand control over by a tail call without tail
      // calls switched on for the whole program (which miscompiles elsewhere), so the routine
      // waiting on this one resumes from here, one frame deeper on the stack.
      void await_suspend(Handle h) noexcept {
        if (auto next = h.promise().continuation) next.resume();
      }
#else
      std::coroutine_handle<> await_suspend(Handle h) noexcept {
        auto next = h.promise().continuation;
        return next ? next : std::noop_coroutine();
      }
#endif
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  /// True when the routine has run to its end (or holds nothing).
  bool Done() const { return !handle_ || handle_.done(); }

  /// Awaiting a routine runs it to its end, then resumes the caller.
  struct Awaiter {
    Handle inner;
    bool await_ready() const noexcept { return !inner || inner.done(); }
    void await_suspend(Handle outer) noexcept;
    void await_resume() const noexcept {}
  };
  Awaiter operator co_await() const& noexcept { return {handle_}; }
  Awaiter operator co_await() const&& noexcept { return {handle_}; }

  /// Gives up ownership of the coroutine frame (the scheduler takes it).
  Handle Release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  Handle handle_;
};

/// Suspends the routine until a condition of the frame loop is met.
struct RoutineAwaiter {
  RoutineWait kind;
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() const noexcept {}
};

/// Resumes on the first frame (after this one) whose game time has advanced by `seconds`.
inline RoutineAwaiter Wait(double seconds) { return {RoutineWait::GameTime, seconds}; }
/// Like Wait, in real (unscaled) time.
inline RoutineAwaiter WaitReal(double seconds) { return {RoutineWait::RealTime, seconds}; }
/// Resumes in the next frame, after the components' frame updates.
inline RoutineAwaiter NextFrame() { return {RoutineWait::NextFrame, 0.0}; }
/// Resumes at the end of the current frame, before destroyed objects are removed.
inline RoutineAwaiter EndOfFrame() { return {RoutineWait::EndOfFrame, 0.0}; }
/// Resumes after the next physics step.
inline RoutineAwaiter NextPhysicsStep() { return {RoutineWait::PhysicsStep, 0.0}; }

/// Identifies a started routine for StopRoutine; 0 means none.
using RoutineId = uint64_t;

}  // namespace carvex
