// A line that outside input repeats is written a few times, then counted.

#include <gtest/gtest.h>

#include "engine/core/log_limiter.h"
#include "support/log_capture.h"

namespace carvex {
namespace {

TEST(LogLimiter, TheFirstLinesPassThenTheyAreCountedAndSummedUp) {
  testing::LogCapture log;
  LogLimiter limiter(LogLevel::Warning, 3, /*summarySeconds=*/3600.0);
  for (int i = 0; i < 1000; ++i) limiter.Write(Str("bad message ", i));
  ASSERT_EQ(log.Lines().size(), 3u);
  EXPECT_EQ(log.Lines()[0].text, "bad message 0");
  EXPECT_EQ(log.Lines()[2].text, "bad message 2 (more like this are counted, not written)");
  EXPECT_EQ(limiter.HeldBack(), 997);
  limiter.Flush();
  ASSERT_EQ(log.Lines().size(), 4u);
  EXPECT_EQ(log.Lines()[3].text, "bad message 999 (997 more like this)");
  EXPECT_EQ(log.Lines()[3].level, LogLevel::Warning);
  limiter.Flush();  // nothing held back: no line
  EXPECT_EQ(log.Lines().size(), 4u);
}

TEST(LogLimiter, HeldBackLinesAreSummedUpOncePerInterval) {
  testing::LogCapture log;
  LogLimiter limiter(LogLevel::Warning, 1, /*summarySeconds=*/0.0);
  limiter.Write("first");
  limiter.Write("second");  // the interval is over at once: a summary of one
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(log.Lines()[1].text, "second (1 more like this)");
}

}  // namespace
}  // namespace carvex
