/*
 * Lets the first shown_ lines through to the log, then counts the rest and folds them into
 * summaries. Write and Flush both build their line under mutex_ and call Log::Write after
 * releasing it, so the sink never runs under this lock.
 */
#include "engine/core/log_limiter.h"

namespace carvex {

void LogLimiter::Write(std::string_view text) {
  std::string line;
  {
    std::lock_guard lock(mutex_);
    const Clock::time_point now = Clock::now();
    if (written_ < shown_) {
      if (++written_ == shown_) lastSummary_ = now;
      line = written_ == shown_ ? Str(text, " (more like this are counted, not written)") : std::string(text);
    } else {
      ++held_;
      if (now - lastSummary_ < interval_) {
        last_.assign(text);  // keeps its capacity: no allocation per line once warmed up
        return;
      }
      // held_ already includes this line: three held before it give "(4 more like this)".
      line = Str(text, " (", held_, " more like this)");
      held_ = 0;
      lastSummary_ = now;
    }
  }
  Log::Write(level_, line);
}

void LogLimiter::Flush() {
  std::string line;
  {
    std::lock_guard lock(mutex_);
    if (held_ == 0) return;
    line = Str(last_, " (", held_, " more like this)");
    held_ = 0;
    lastSummary_ = Clock::now();
  }
  Log::Write(level_, line);
}

int64_t LogLimiter::HeldBack() const {
  std::lock_guard lock(mutex_);
  return held_;
}

}  // namespace carvex
