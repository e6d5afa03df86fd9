// The executable's log output: what reaches the terminal, the log file with every line, its
// rotation, and the log's switch.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "engine/core/log.h"
#include "engine/core/log_file.h"
#include "engine/core/platform.h"

namespace carvex {
namespace {

// Binary mode keeps the bytes as written. A file that cannot be opened reads as an empty string.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Counts line ends, so a last line without its newline is not counted.
int CountLines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// The process id in the path keeps test programs that run at once apart. SetUp removes the
// directory and does not create it again, so these tests also depend on the sink creating it.
class LogFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("carvex_log_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

TEST_F(LogFile, TheTerminalGetsWarningsAndUpTheFileGetsEveryLine) {
  const auto path = dir / "carvex.log";
  {
    // The level limits the terminal only; the file takes every line. The inner scope destroys the
    // sink before the file is read, so nothing is left in a buffer.
    ConsoleAndFileLogSink sink(LogLevel::Warning, path.string());
    ::testing::internal::CaptureStderr();
    sink.Write(LogLevel::Info, "ne.Progress:0.5");
    sink.Write(LogLevel::Warning, "a table is missing");
    sink.Write(LogLevel::Error, "切开");
    const std::string terminal = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(terminal, "[warning] a table is missing\n[error] 切开\n");
  }
  const std::string file = ReadAll(path);
  EXPECT_EQ(CountLines(file), 3);
  EXPECT_NE(file.find("[info] ne.Progress:0.5\n"), std::string::npos);
  EXPECT_NE(file.find("[error] 切开\n"), std::string::npos);
  // Verbose: the terminal gets information lines too.
  ConsoleAndFileLogSink verbose(LogLevel::Info, "");
  ::testing::internal::CaptureStderr();
  verbose.Write(LogLevel::Info, "hello");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[info] hello\n");
}

TEST_F(LogFile, AFullFileBecomesTheOneOldCopy) {
  const auto path = dir / "carvex.log";
  const std::string line(100, 'x');
  {
    // With its "[info] " prefix, number and newline a line takes at least 109 bytes, so at most
    // nine fit into 1000. The 25 lines need three files or more, which makes the sink rotate at
    // least twice.
    ConsoleAndFileLogSink sink(LogLevel::Error, path.string(), 1000);
    for (int i = 0; i < 25; ++i) sink.Write(LogLevel::Info, line + std::to_string(i));
  }
  ASSERT_TRUE(std::filesystem::exists(path.string() + ".1"));
  // The second rotation must replace the ".1" copy, not push it on to ".2".
  EXPECT_FALSE(std::filesystem::exists(path.string() + ".2"));
  EXPECT_LE(std::filesystem::file_size(path), 1000u);
  EXPECT_LE(std::filesystem::file_size(path.string() + ".1"), 1000u);
  // The newest line is in the current file, nothing is lost from the last two files' span.
  const std::string current = ReadAll(path);
  EXPECT_NE(current.find(line + "24\n"), std::string::npos);
  const std::string old = ReadAll(path.string() + ".1");
  // A loose floor for both files together, not the exact count.
  EXPECT_EQ(CountLines(current) + CountLines(old) >= 8, true);
  // A new run appends to what is there.
  const auto before = std::filesystem::file_size(path);
  { ConsoleAndFileLogSink(LogLevel::Error, path.string(), 1000).Write(LogLevel::Info, "again"); }
  // Growth shows that reopening neither truncated the file nor rotated it.
  EXPECT_GT(std::filesystem::file_size(path), before);
}

TEST(LogSwitch, OffDropsEveryLine) {
  struct Counting : LogSink {
    int lines = 0;
    void Write(LogLevel, std::string_view) override { ++lines; }
  };
  auto sink = std::make_shared<Counting>();
  // The sink is shared by the whole process, so the previous one is kept and put back at the end
  // for the tests that follow.
  auto previous = Log::SetSink(sink);
  Log::SetEnabled(false);
  Log::Error("lost");
  Log::SetEnabled(true);
  Log::Info("kept");
  Log::SetSink(previous);
  EXPECT_EQ(sink->lines, 1);
}

TEST(PlatformServices, ReachabilityIsForcedAndAddressesAreOpenedOnlyWhenThereAreAny) {
  // Checks the default, so it has to come before the loop, which forces other values. Passing
  // nullopt after the loop lifts the force again.
  EXPECT_EQ(Platform::InternetReachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
  for (const char* name : {"none", "carrier", "local"}) {
    Platform::ForceInternetReachability(Platform::ParseReachability(name));
    EXPECT_STREQ(Platform::ReachabilityName(Platform::InternetReachability()), name);
  }
  Platform::ForceInternetReachability(std::nullopt);
  // An unknown name gives nullopt, the same value that lifts the force, so passing it on unchecked
  // would end forcing and not report a bad name.
  EXPECT_EQ(Platform::ParseReachability("wifi"), std::nullopt);

  std::vector<std::string> opened;
  // The opener holds a reference to the local vector, so it must be taken out again before the
  // test returns.
  Platform::SetUrlOpener([&](std::string_view url) {
    opened.emplace_back(url);
    return true;
  });
  EXPECT_FALSE(Platform::OpenURL(""));
  EXPECT_TRUE(Platform::OpenURL("https://carvex.example/download/linux"));
  Platform::SetUrlOpener({});
  EXPECT_FALSE(Platform::OpenURL("https://carvex.example/x"));  // no browser: logged only
  // A single entry shows that the empty address never reached the opener.
  EXPECT_EQ(opened, std::vector<std::string>{"https://carvex.example/download/linux"});
}

}  // namespace
}  // namespace carvex
