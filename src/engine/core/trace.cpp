/*
 * Turns each reported event into one line of JSON and hands it to a writer function, a file, or
 * both. Every call works on the one process-wide state from State(). OpenFile and SetWriter switch
 * reporting on, and Emit returns early while it is off. SetClock supplies the frame number and
 * time stamped on each line.
 */
#include "engine/core/trace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "engine/core/log.h"

namespace carvex {
namespace {

struct TraceState {
  std::mutex mutex;
  std::FILE* file = nullptr;
  std::string path;
  bool writeFailed = false;
  std::function<void(const std::string&)> writer;
  std::function<uint64_t()> frame;
  std::function<double()> time;
  bool enabled = false;
};

TraceState& State() {
  static TraceState s;
  return s;
}

// Says once that the trace file cannot be written (a full disk, /dev/full); later lines are
// dropped. Called with the mutex held.
void NoteWriteError(TraceState& s) {
  if (s.writeFailed) return;
  s.writeFailed = true;
  Log::Error(Str("cannot write the trace file ", s.path, " (", std::strerror(errno), "); the rest of the trace is lost"));
}

}  // namespace

bool Trace::Enabled() { return State().enabled; }

void Trace::Emit(std::string_view kind, const nlohmann::ordered_json& fields) {
  auto& s = State();
  if (!s.enabled) return;
  nlohmann::ordered_json line;
  // Without a clock installed, both stamps read 0.
  line["frame"] = s.frame ? s.frame() : 0;
  line["time"] = s.time ? s.time() : 0.0;
  line["kind"] = std::string(kind);
  if (fields.is_object()) {
    // A field named "frame", "time" or "kind" replaces the value set above, since the key already
    // exists.
    for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
  } else if (!fields.is_null()) {
    line["value"] = fields;
  }
  // Invalid UTF-8 becomes the replacement character here; the default handler would throw.
  std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  std::lock_guard lock(s.mutex);
  // The writer runs with the mutex held, so it must not call back into Trace::Emit.
  if (s.writer) s.writer(text);
  if (s.file && !s.writeFailed) {
    text.push_back('\n');
    if (std::fwrite(text.data(), 1, text.size(), s.file) != text.size()) NoteWriteError(s);
  }
}

bool Trace::OpenFile(const std::string& path) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  // Opened before the old file is closed, so a failure leaves the running trace as it was.
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (!file) {
    Log::Error(Str("cannot open trace file ", path, " (", std::strerror(errno), ")"));
    return false;
  }
  if (s.file) std::fclose(s.file);
  s.file = file;
  s.path = path;
  s.writeFailed = false;
  s.enabled = true;
  return true;
}

void Trace::SetWriter(std::function<void(const std::string&)> writer) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.writer = std::move(writer);
  s.enabled = s.writer || s.file;
}

void Trace::SetClock(std::function<uint64_t()> frame, std::function<double()> time) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.frame = std::move(frame);
  s.time = std::move(time);
}

void Trace::Close() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  if (s.file) {
    // Writes are buffered, so a full disk may show only at this flush or at the close.
    if (!s.writeFailed && std::fflush(s.file) != 0) NoteWriteError(s);
    if (std::fclose(s.file) != 0 && !s.writeFailed) NoteWriteError(s);
    s.file = nullptr;
  }
  s.enabled = static_cast<bool>(s.writer);
}

bool Trace::WriteFailed() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  return s.writeFailed;
}

}  // namespace carvex
