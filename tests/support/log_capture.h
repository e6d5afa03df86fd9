#pragma once
// Captures log lines for the lifetime of the object, restoring the previous sink afterwards.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace carvex::testing {

class LogCapture {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };

  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<Line> Lines() const;
  /// True when some captured line contains `fragment`.
  bool Contains(const std::string& fragment) const;
  /// Number of captured lines containing `fragment`.
  int Count(const std::string& fragment) const;
  void Clear();

 private:
  class Sink;
  std::shared_ptr<Sink> sink_;
  std::shared_ptr<LogSink> previous_;
};

}  // namespace carvex::testing
