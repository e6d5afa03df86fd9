/*
 * Sends each line to stderr if its level is high enough, then with a local timestamp to an
 * append-only file, which is renamed away before a line would push it past the limit. There is no
 * lock here: the log must serialise the calls to Write. A null file handle means terminal only.
 */
#include "engine/core/log_file.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace carvex {

ConsoleAndFileLogSink::ConsoleAndFileLogSink(LogLevel consoleLevel, std::string filePath, int64_t maxFileBytes)
    : consoleLevel_(consoleLevel), path_(std::move(filePath)), maxBytes_(maxFileBytes > 0 ? maxFileBytes : kDefaultMaxBytes) {
  if (!path_.empty()) Open();
}

ConsoleAndFileLogSink::~ConsoleAndFileLogSink() {
  if (file_) std::fclose(file_);
}

bool ConsoleAndFileLogSink::Open() {
  std::error_code ec;
  const std::filesystem::path path(path_);
  // A failure here is not checked, because the fopen below then fails and reports it.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  file_ = std::fopen(path_.c_str(), "ab");
  if (!file_) {
    if (!failed_) std::fprintf(stderr, "[warning] the log file %s cannot be written; lines go to the terminal only\n", path_.c_str());
    failed_ = true;
    return false;
  }
  // Appending keeps earlier runs' lines, so their bytes must count towards the limit.
  const auto size = std::filesystem::file_size(path, ec);
  size_ = ec ? 0 : static_cast<int64_t>(size);
  return true;
}

// Needs an open file. If reopening fails, the handle stays null and later lines skip the file,
// with no retry.
void ConsoleAndFileLogSink::Rotate() {
  std::fclose(file_);
  file_ = nullptr;
  std::error_code ec;
  std::filesystem::rename(path_, path_ + ".1", ec);
  if (ec) std::filesystem::remove(path_, ec);  // keep the size bound even when the rename fails
  Open();
  size_ = 0;
}

void ConsoleAndFileLogSink::Write(LogLevel level, std::string_view text) {
  if (static_cast<int>(level) >= static_cast<int>(consoleLevel_))
    std::fprintf(stderr, "[%s] %.*s\n", Log::LevelName(level), static_cast<int>(text.size()), text.data());
  if (!file_) return;

  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const int millis = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  char stamp[32];
  const size_t stampLength = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  const int64_t lineBytes = static_cast<int64_t>(stampLength + 4 + 10 + text.size() + 1);
  // An empty file never rotates, so a line longer than the limit is still written. With the
  // default 1048576, a file at 1048500 rotates before a line estimated at 100 bytes.
  if (size_ > 0 && size_ + lineBytes > maxBytes_) {
    Rotate();
    if (!file_) return;
  }
  const int written = std::fprintf(file_, "%.*s.%03d [%s] %.*s\n", static_cast<int>(stampLength), stamp, millis,
                                   Log::LevelName(level), static_cast<int>(text.size()), text.data());
  if (written > 0) size_ += written;
  std::fflush(file_);  // a crash keeps every line written before it
}

}  // namespace carvex
