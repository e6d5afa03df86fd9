/*
 * Checks the rounding of time stamps, their conversion to local calendar time, and which logger
 * calls write a line. The conversion cases run under a TZ value set for one case at a time by a
 * small scope object, so the result does not depend on the machine's own zone. The logger is
 * checked through captured lines.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "game/services/date_util.h"
#include "game/services/kestrel_logger.h"
#include "support/log_capture.h"

namespace {

using Kestrel::Utils::DateUtil;
using namespace std::chrono;

TEST(DateUtil, RoundsHalvesToEven) {
  auto at = [](int64_t ms) { return system_clock::time_point(milliseconds(ms)); };
  // 1.5 s and 2.5 s both give 2, the even neighbour; rounding halves up would make the second one
  // 3.
  EXPECT_EQ(DateUtil::TimeStampAt(at(1500), true), 2);
  EXPECT_EQ(DateUtil::TimeStampAt(at(2500), true), 2);
  EXPECT_EQ(DateUtil::TimeStampAt(at(2600), true), 3);
  EXPECT_EQ(DateUtil::TimeStampAt(at(2500), false), 2500);
  EXPECT_GT(DateUtil::GetTimeStamp(true), 1700000000);
}

// Runs a block with TZ set to a POSIX zone rule (no zone files needed), then puts it back.
class ZoneScope {
 public:
  explicit ZoneScope(const char* zone) {
    // Copied into a string, because setenv may invalidate the pointer getenv returned. An unset TZ
    // is remembered as no value, so the destructor can unset it again.
    if (const char* old = std::getenv("TZ")) previous_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneScope() {
    if (previous_)
      setenv("TZ", previous_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> previous_;
};

TEST(DateUtil, ReadsTimeStampsInTheLocalZoneAcrossDaylightSaving) {
  struct Case {
    const char* zone;
    int64_t ms;
    int year, month, day, hour, minute, second, dst;
  };
  // POSIX rules count hours west of Greenwich, so CST-8 is eight hours ahead. A stamp of -1 ms
  // must fall to 07:59:59; dropping the fraction toward zero would give 08:00:00.
  const Case cases[] = {
      {"UTC0", 0, 1970, 1, 1, 0, 0, 0, 0},
      {"CST-8", 0, 1970, 1, 1, 8, 0, 0, 0},              // eight hours ahead of UTC
      {"CST-8", -1, 1970, 1, 1, 7, 59, 59, 0},           // before the epoch: the earlier second
      {"<-03>3", 1700000000999, 2023, 11, 14, 19, 13, 20, 0},  // behind UTC; milliseconds dropped
      // New York on 14 March 2021: 01:59:59 standard time, then clocks go to 03:00 summer time.
      {"EST5EDT,M3.2.0,M11.1.0", 1615705199000, 2021, 3, 14, 1, 59, 59, 0},
      {"EST5EDT,M3.2.0,M11.1.0", 1615705200000, 2021, 3, 14, 3, 0, 0, 1},
      // 7 November 2021: 01:59:59 summer time, then 01:00 standard time again.
      {"EST5EDT,M3.2.0,M11.1.0", 1636264799000, 2021, 11, 7, 1, 59, 59, 1},
      {"EST5EDT,M3.2.0,M11.1.0", 1636264800000, 2021, 11, 7, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.zone << " " << c.ms);
    ZoneScope zone(c.zone);
    const std::tm t = DateUtil::GetFromTimeStamp(c.ms);
    EXPECT_EQ(t.tm_year + 1900, c.year);
    EXPECT_EQ(t.tm_mon + 1, c.month);
    EXPECT_EQ(t.tm_mday, c.day);
    EXPECT_EQ(t.tm_hour, c.hour);
    EXPECT_EQ(t.tm_min, c.minute);
    EXPECT_EQ(t.tm_sec, c.second);
    // tm_isdst is positive in summer time, so only its sign is compared.
    EXPECT_EQ(t.tm_isdst > 0, c.dst == 1);
  }
}

TEST(KestrelLogger, WritesOnlyErrorsWithItsTag) {
  carvex::testing::LogCapture capture;
  Kestrel::Utils::KestrelLogger::Log("A", "quiet");
  Kestrel::Utils::KestrelLogger::LogWarning("quiet");
  Kestrel::Utils::KestrelLogger::LogError("A", "B");
  Kestrel::Utils::KestrelLogger::LogError("C");
  auto lines = capture.Lines();
  // The plain and warning calls left nothing, so only the two errors are here.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].level, carvex::LogLevel::Error);
  EXPECT_EQ(lines[0].text, "KestrelLogger - A - B");
  EXPECT_EQ(lines[1].text, "KestrelLogger - C");
}

}  // namespace
