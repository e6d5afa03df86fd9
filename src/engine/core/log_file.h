#pragma once
// The executable's log output: warnings and errors on the terminal (every line with `verbose`),
// and every line, with the time, in a log file that is rotated when it passes a size: the full
// file becomes "<name>.1" (replacing the older copy) and a new one starts.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "engine/core/log.h"

namespace carvex {

class ConsoleAndFileLogSink : public LogSink {
 public:
  static constexpr int64_t kDefaultMaxBytes = 1024 * 1024;

  /// Lines go to stderr from `consoleLevel` up and all to `filePath` (appended; empty for no
  /// file). A file that cannot be opened is said once on stderr; the terminal still gets its lines.
  ConsoleAndFileLogSink(LogLevel consoleLevel, std::string filePath, int64_t maxFileBytes = kDefaultMaxBytes);
  ~ConsoleAndFileLogSink() override;
  ConsoleAndFileLogSink(const ConsoleAndFileLogSink&) = delete;
  ConsoleAndFileLogSink& operator=(const ConsoleAndFileLogSink&) = delete;

  void Write(LogLevel level, std::string_view text) override;
  const std::string& FilePath() const { return path_; }

 private:
  bool Open();
  void Rotate();

  LogLevel consoleLevel_;
  std::string path_;
  int64_t maxBytes_;
  std::FILE* file_ = nullptr;
  int64_t size_ = 0;
  bool failed_ = false;
};

}  // namespace carvex
