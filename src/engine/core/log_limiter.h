#pragma once
// LogLimiter: one kind of log line that outside input can repeat without end (a host message to
// an unknown object, an ad result that does not read). The first few lines are written as they
// come; after that they are counted, and at most once per interval one line says how many were
// held back, so a flood costs a counter, not a log file. Thread-safe.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/core/log.h"

namespace carvex {

class LogLimiter {
 public:
  /// The first `shown` lines pass; later ones are counted and summed up at most every
  /// `summarySeconds` (real time) in one line.
  explicit LogLimiter(LogLevel level = LogLevel::Warning, int shown = 10, double summarySeconds = 5.0)
      : level_(level), shown_(shown), interval_(summarySeconds) {}

  void Write(std::string_view text);
  /// Writes how many lines were held back since the last summary, if any.
  void Flush();
  /// Lines held back and not yet summed up.
  int64_t HeldBack() const;

 private:
  using Clock = std::chrono::steady_clock;
  LogLevel level_;
  int shown_;
  std::chrono::duration<double> interval_;
  mutable std::mutex mutex_;
  int written_ = 0;
  int64_t held_ = 0;
  Clock::time_point lastSummary_{};
  std::string last_;  ///< the last line held back, for the summary
};

}  // namespace carvex
