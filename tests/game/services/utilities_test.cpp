#include <gtest/gtest.h>

#include <cstdlib>

#include "game/services/date_util.h"
#include "game/services/kestrel_logger.h"
#include "support/log_capture.h"

namespace {

using Kestrel::Utils::DateUtil;
using namespace std::chrono;

TEST(DateUtil, RoundsHalvesToEven) {
  auto at = [](int64_t ms) { return system_clock::time_point(milliseconds(ms)); };
  EXPECT_EQ(DateUtil::TimeStampAt(at(1500), true), 2);
  EXPECT_EQ(DateUtil::TimeStampAt(at(2500), true), 2);
  EXPECT_EQ(DateUtil::TimeStampAt(at(2600), true), 3);
  EXPECT_EQ(DateUtil::TimeStampAt(at(2500), false), 2500);
  EXPECT_GT(DateUtil::GetTimeStamp(true), 1700000000);
}

TEST(DateUtil, EpochInLocalTime) {
  setenv("TZ", "UTC", 1);
  tzset();
  std::tm t = DateUtil::GetFromTimeStamp(0);
  EXPECT_EQ(t.tm_year, 70);
  EXPECT_EQ(t.tm_mon, 0);
  EXPECT_EQ(t.tm_mday, 1);
  EXPECT_EQ(t.tm_hour, 0);
}

TEST(KestrelLogger, WritesOnlyErrorsWithItsTag) {
  carvex::testing::LogCapture capture;
  Kestrel::Utils::KestrelLogger::Log("A", "quiet");
  Kestrel::Utils::KestrelLogger::LogWarning("quiet");
  Kestrel::Utils::KestrelLogger::LogError("A", "B");
  Kestrel::Utils::KestrelLogger::LogError("C");
  auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].level, carvex::LogLevel::Error);
  EXPECT_EQ(lines[0].text, "KestrelLogger - A - B");
  EXPECT_EQ(lines[1].text, "KestrelLogger - C");
}

}  // namespace
