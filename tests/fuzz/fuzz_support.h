#pragma once
// Shared pieces of the fuzz targets: the log kept quiet (lines are still formatted and passed to
// a sink, so the code that builds them runs), and a check that stops the run on a broken rule
// the way a sanitizer stops it on a memory fault.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "engine/core/log.h"

namespace carvex::fuzz {

/// Takes every line and drops it (prints it when CARVEX_FUZZ_LOG is set, to look into a crash
/// file); remembers the longest, so a target can check that outside text is quoted short.
class QuietSink : public LogSink {
 public:
  void Write(LogLevel level, std::string_view text) override {
    if (text.size() > longest) longest = text.size();
    if (print_)
      std::fprintf(stderr, "[%s] %.*s\n", Log::LevelName(level), static_cast<int>(text.size()), text.data());
  }
  size_t longest = 0;

 private:
  bool print_ = std::getenv("CARVEX_FUZZ_LOG") != nullptr;
};

/// Installs a QuietSink once for the process and returns it.
inline QuietSink& QuietLog() {
  static std::shared_ptr<QuietSink> sink = [] {
    auto s = std::make_shared<QuietSink>();
    Log::SetSink(s);
    Log::SetEnabled(true);
    return s;
  }();
  return *sink;
}

[[noreturn]] inline void Fail(const char* file, int line, const char* rule) {
  std::fprintf(stderr, "%s:%d: fuzz rule broken: %s\n", file, line, rule);
  std::abort();
}

}  // namespace carvex::fuzz

/// Stops the run when `cond` is false, naming the rule.
#define FUZZ_CHECK(cond, rule) \
  do {                         \
    if (!(cond)) ::carvex::fuzz::Fail(__FILE__, __LINE__, rule); \
  } while (0)
