/*
 * Turns each frame's input events into text lines on a C stdio stream that stays open for the
 * object's lifetime. The constructor opens it and writes the header, and DispatchInput appends to
 * it frame by frame. A failure flag shared by CheckWrite and Finish is never cleared, so the first
 * error ends the recording.
 */
#include "autoplay/input_recorder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/core/log.h"
#include "engine/input/input_script.h"
#include "engine/scene/world.h"

namespace autoplay {

InputRecorder::InputRecorder(const std::string& path) : path_(path), file_(std::fopen(path.c_str(), "w")) {
  if (!file_) {
    carvex::Log::Error(carvex::Str("cannot write the input record ", path, " (", std::strerror(errno), ")"));
    return;
  }
  std::fputs("# carvex input record: <game seconds> <event> ...   (replay with --script)\n", file_);
  CheckWrite();
}

InputRecorder::~InputRecorder() {
  // Flushing before the close lets a late write error still be logged.
  Finish();
  if (file_) std::fclose(file_);
}

void InputRecorder::CheckWrite() {
  // The stream's error flag stays set, so one check after a batch of writes covers them all.
  if (failed_ || !file_ || !std::ferror(file_)) return;
  failed_ = true;
  carvex::Log::Error(carvex::Str("cannot write the input record ", path_, " (", std::strerror(errno),
                                 "); the rest of the run is not recorded"));
}

bool InputRecorder::Finish() {
  // Text may still sit in the stdio buffer, so a full disk can first show up here.
  if (file_ && !failed_ && std::fflush(file_) != 0) {
    failed_ = true;
    carvex::Log::Error(carvex::Str("cannot write the input record ", path_, " (", std::strerror(errno),
                                   "); the rest of the run is not recorded"));
  }
  return file_ && !failed_;
}

void InputRecorder::DispatchInput(carvex::World& world) {
  const double now = world.GetTime().Now();
  const double at = 0.5 * (lastTime_ + now);
  // Updated even when nothing is written, so the next midpoint starts from the right frame: 1.00 s
  // and 1.02 s give 1.01.
  lastTime_ = now;
  if (!file_ || failed_) return;
  const carvex::Input& input = world.GetInput();
  const carvex::Vec2 screen = input.ScreenSize();
  const unsigned long long frame = world.GetTime().FrameCount();
  for (const carvex::InputEvent& e : input.Events()) {
    // Stored as a fraction of the screen: x 270 of 1080 becomes 0.25, and a pointer beyond the
    // edge is pinned to it.
    const double x = std::clamp(static_cast<double>(e.position.x) / screen.x, 0.0, 1.0);
    const double y = std::clamp(static_cast<double>(e.position.y) / screen.y, 0.0, 1.0);
    switch (e.type) {
      case carvex::InputEventType::PointerDown:
      case carvex::InputEventType::PointerMove:
      case carvex::InputEventType::PointerUp: {
        const char* kind = e.type == carvex::InputEventType::PointerDown ? "down"
                           : e.type == carvex::InputEventType::PointerUp ? "up" : "move";
        std::fprintf(file_, "%.6f %s %d %.9g %.9g  # frame %llu\n", at, kind, e.pointerId, x, y, frame);
        break;
      }
      case carvex::InputEventType::KeyDown:
        if (carvex::ScriptKeyName(e.key))
          std::fprintf(file_, "%.6f key %s  # frame %llu\n", at, e.key.c_str(), frame);
        else
          std::fprintf(file_, "# %.6f a key a script cannot name  # frame %llu\n", at, frame);
        break;
      case carvex::InputEventType::KeyUp:
        // Skips the count below, so Events() leaves out key releases.
        continue;
    }
    ++events_;
  }
  CheckWrite();
}

}  // namespace autoplay
