/*
 * Turns clock moments into Unix timestamps and millisecond timestamps into local calendar time.
 */
#include "game/services/date_util.h"

#include <cfenv>
#include <cmath>

namespace Kestrel::Utils {

int64_t DateUtil::TimeStampAt(std::chrono::system_clock::time_point now, bool bflag) {
  using namespace std::chrono;
  double elapsed = bflag ? duration<double>(now.time_since_epoch()).count()
                         : duration<double, std::milli>(now.time_since_epoch()).count();
  // nearbyint rounds halves to even in the default rounding mode.
  return static_cast<int64_t>(std::nearbyint(elapsed));
}

int64_t DateUtil::GetTimeStamp(bool bflag) {
  return TimeStampAt(std::chrono::system_clock::now(), bflag);
}

std::tm DateUtil::GetFromTimeStamp(int64_t timeStamp) {
  std::time_t seconds = static_cast<std::time_t>(timeStamp / 1000);
  // Division truncates toward zero, so moments before 1970 need a step down: -1500 / 1000 gives
  // -1, and the second that holds that moment is -2.
  if (timeStamp % 1000 < 0) --seconds;
  std::tm local{};
  localtime_r(&seconds, &local);
  return local;
}

}  // namespace Kestrel::Utils
