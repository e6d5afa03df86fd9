/*
 * Installs a recording sink in the global log on construction and puts the previous one back on
 * destruction. Queries lock the sink's mutex, so other threads can log meanwhile.
 */
#include "support/log_capture.h"

namespace carvex::testing {

class LogCapture::Sink : public LogSink {
 public:
  void Write(LogLevel level, std::string_view text) override {
    std::lock_guard lock(mutex);
    // Copies the text, since a string_view does not own its characters.
    lines.push_back({level, std::string(text)});
  }
  mutable std::mutex mutex;
  std::vector<Line> lines;
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) { previous_ = Log::SetSink(sink_); }
// Nested captures must end in reverse order to restore the right sink.
LogCapture::~LogCapture() { Log::SetSink(previous_); }

std::vector<LogCapture::Line> LogCapture::Lines() const {
  std::lock_guard lock(sink_->mutex);
  return sink_->lines;
}

bool LogCapture::Contains(const std::string& fragment) const { return Count(fragment) > 0; }

int LogCapture::Count(const std::string& fragment) const {
  std::lock_guard lock(sink_->mutex);
  int n = 0;
  for (const auto& l : sink_->lines)
    if (l.text.find(fragment) != std::string::npos) ++n;
  return n;
}

void LogCapture::Clear() {
  std::lock_guard lock(sink_->mutex);
  sink_->lines.clear();
}

}  // namespace carvex::testing
