#pragma once
// DateUtil: Unix timestamps.

#include <chrono>
#include <cstdint>
#include <ctime>

namespace Kestrel::Utils {

class DateUtil {
 public:
  /// Time since 1970-01-01 00:00:00 UTC, in seconds (`bflag` true) or milliseconds, rounded to
  /// the nearest whole number with halves going to the even neighbour.
  static int64_t GetTimeStamp(bool bflag);
  /// The same for a given moment (what GetTimeStamp reads from the clock).
  static int64_t TimeStampAt(std::chrono::system_clock::time_point now, bool bflag);
  /// Reads `timeStamp` as milliseconds since the epoch and returns that moment in local time.
  static std::tm GetFromTimeStamp(int64_t timeStamp);
};

}  // namespace Kestrel::Utils
