/*
 * Passes each log line that clears a master switch and a minimum level to one shared sink. A
 * single mutex guards all three and stays held during the sink's write, so a sink handles one line
 * at a time. It is not recursive: a sink that logs from its own Write would deadlock.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <mutex>

namespace carvex {
namespace {

// Built on first use, so logging during static initialization finds it ready.
std::mutex& LogMutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<LogSink>& CurrentSink() {
  static std::shared_ptr<LogSink> sink = std::make_shared<StderrLogSink>();
  return sink;
}

LogLevel g_minLevel = LogLevel::Info;
bool g_enabled = true;

}  // namespace

const char* Log::LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

void StderrLogSink::Write(LogLevel level, std::string_view text) {
  std::fprintf(stderr, "[%s] %.*s\n", Log::LevelName(level), static_cast<int>(text.size()),
               text.data());
}

void Log::Write(LogLevel level, std::string_view text) {
  std::lock_guard lock(LogMutex());
  if (!g_enabled || static_cast<int>(level) < static_cast<int>(g_minLevel)) return;
  if (auto& sink = CurrentSink()) sink->Write(level, text);
}

std::shared_ptr<LogSink> Log::SetSink(std::shared_ptr<LogSink> sink) {
  // Waits for a running write, so the old sink gets no line after this returns.
  std::lock_guard lock(LogMutex());
  auto previous = CurrentSink();
  CurrentSink() = sink ? std::move(sink) : std::make_shared<StderrLogSink>();
  return previous;
}

void Log::SetEnabled(bool enabled) {
  std::lock_guard lock(LogMutex());
  g_enabled = enabled;
}

bool Log::Enabled() {
  std::lock_guard lock(LogMutex());
  return g_enabled;
}

void Log::SetMinLevel(LogLevel level) {
  std::lock_guard lock(LogMutex());
  g_minLevel = level;
}

}  // namespace carvex
