#pragma once
// The engine's log: three levels and a replaceable sink. Text is UTF-8 and passed through as is
// (Chinese included). Writing a line never throws.

#include <memory>
#include <sstream>
#include <string>
#include <string_view>

namespace carvex {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

/// Receives every log line at or above the log's minimum level. May be called from any thread;
/// the log serialises calls.
class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(LogLevel level, std::string_view text) = 0;
};

/// Writes "[info] text" style lines to stderr.
class StderrLogSink : public LogSink {
 public:
  void Write(LogLevel level, std::string_view text) override;
};

class Log {
 public:
  static void Info(std::string_view text) { Write(LogLevel::Info, text); }
  static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  static void Error(std::string_view text) { Write(LogLevel::Error, text); }
  static void Write(LogLevel level, std::string_view text);

  /// Replaces the sink; nullptr restores the stderr sink. Returns the previous sink.
  static std::shared_ptr<LogSink> SetSink(std::shared_ptr<LogSink> sink);
  /// Lines below this level are dropped (default: Info, everything passes).
  static void SetMinLevel(LogLevel level);
  /// The log's master switch: while off every line is dropped. On by default; the launch
  /// procedure switches it on.
  static void SetEnabled(bool enabled);
  static bool Enabled();

  static const char* LevelName(LogLevel level);
};

/// Joins any streamable values into one string: Str("level ", 3, " missing").
template <typename... Args>
std::string Str(const Args&... args) {
  std::ostringstream out;
  (out << ... << args);
  return out.str();
}

}  // namespace carvex
