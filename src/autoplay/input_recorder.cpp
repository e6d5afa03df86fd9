/*
 * Writes the pointer and key-down events of each frame as script lines, one per event. The
 * constructor opens the file and writes a heading, DispatchInput adds the lines, and the
 * destructor closes it. If the file cannot be opened, the error is logged and later events are
 * dropped.
 */
#include "autoplay/input_recorder.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/scene/world.h"

namespace autoplay {

InputRecorder::InputRecorder(const std::string& path) : file_(std::fopen(path.c_str(), "w")) {
  if (!file_) {
    carvex::Log::Error("cannot write the input record " + path);
    return;
  }
  std::fputs("# carvex input record: <game seconds> <event> ...   (replay with --script)\n", file_);
}

InputRecorder::~InputRecorder() {
  if (file_) std::fclose(file_);
}

void InputRecorder::DispatchInput(carvex::World& world) {
  const double now = world.GetTime().Now();
  // With frames at 1.00 s and 1.02 s the events get 1.01 s, clear of both frame limits when
  // rounded to six decimals.
  const double at = 0.5 * (lastTime_ + now);
  // This must follow the line above, which still needs the time of the previous frame.
  lastTime_ = now;
  if (!file_) return;
  const carvex::Input& input = world.GetInput();
  const carvex::Vec2 screen = input.ScreenSize();
  const unsigned long long frame = world.GetTime().FrameCount();
  for (const carvex::InputEvent& e : input.Events()) {
    // Positions are stored as fractions of the screen, so pixel 270 on a width of 1080 is written
    // as 0.25.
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
        std::fprintf(file_, "%.6f key %s  # frame %llu\n", at, e.key.c_str(), frame);
        break;
      case carvex::InputEventType::KeyUp:
        // No line is written for a key release, so `continue` also skips the event count.
        continue;
    }
    ++events_;
  }
}

}  // namespace autoplay
