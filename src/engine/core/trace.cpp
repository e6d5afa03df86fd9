/*
 * Turns each reported event into one line of JSON and hands it to the installed writer, the open
 * file or both. The enabled flag mirrors whether either sink exists, and the functions that change
 * a sink update it under the same mutex. Emit builds its text before locking, so the lock covers
 * only the output.
 */
#include "engine/core/trace.h"

#include <fstream>
#include <memory>
#include <mutex>

#include "engine/core/log.h"

namespace carvex {
namespace {

struct TraceState {
  std::mutex mutex;
  std::unique_ptr<std::ofstream> file;
  std::function<void(const std::string&)> writer;
  std::function<uint64_t()> frame;
  std::function<double()> time;
  bool enabled = false;
};

TraceState& State() {
  static TraceState s;
  return s;
}

}  // namespace

bool Trace::Enabled() { return State().enabled; }

void Trace::Emit(std::string_view kind, const nlohmann::ordered_json& fields) {
  auto& s = State();
  if (!s.enabled) return;
  nlohmann::ordered_json line;
  line["frame"] = s.frame ? s.frame() : 0;
  line["time"] = s.time ? s.time() : 0.0;
  line["kind"] = std::string(kind);
  if (fields.is_object()) {
    // A field named frame, time or kind replaces the stamped value but keeps its place in the
    // line.
    for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
  } else if (!fields.is_null()) {
    line["value"] = fields;
  }
  // Indent -1 keeps the object on one line, and the replace handler substitutes invalid UTF-8
  // where dump would otherwise throw.
  std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  std::lock_guard lock(s.mutex);
  if (s.writer) s.writer(text);
  if (s.file) *s.file << text << '\n';
}

bool Trace::OpenFile(const std::string& path) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  auto file = std::make_unique<std::ofstream>(path, std::ios::out | std::ios::trunc);
  // The new stream is checked before it is stored, so a failed open leaves the previous file in
  // use.
  if (!*file) {
    Log::Error(Str("cannot open trace file ", path));
    return false;
  }
  s.file = std::move(file);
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
  if (s.file) s.file->flush();
  s.file.reset();
  // An installed writer keeps tracing on after the file is gone.
  s.enabled = static_cast<bool>(s.writer);
}

}  // namespace carvex
