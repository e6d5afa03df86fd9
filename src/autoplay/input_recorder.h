#pragma once
// InputRecorder: writes every input event of a run, as the frame sees it, in the `--script`
// format (engine/input/input_script.h), so `--script FILE` with the same `--seed` plays the run
// again. Each line carries its frame in a comment; its time lies halfway between the game time
// of the frame before and that of its own frame, so the replay fires it in exactly that frame.
// Keys are written as the script's key taps (a key down and up in one frame); a key held over
// several frames cannot be written in that format and is written as its down frame only; a key
// the script format has no name for is written as a comment. A write that fails (a full disk,
// /dev/full) is logged once; Finish() then reports it, so the run can end with an error.
//
//   world.AddSystem<autoplay::InputRecorder>("run.txt");

#include <cstdio>
#include <string>

#include "engine/scene/world_system.h"

namespace autoplay {

class InputRecorder : public carvex::WorldSystem {
 public:
  /// Opens (truncates) `path`; check Ok().
  explicit InputRecorder(const std::string& path);
  ~InputRecorder() override;
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;

  bool Ok() const { return file_ != nullptr; }
  int Events() const { return events_; }
  /// Flushes the record; false (logged once) when any part of it could not be written.
  bool Finish();

  void DispatchInput(carvex::World& world) override;

 private:
  /// Logs the first write error (with the system's reason) and remembers it.
  void CheckWrite();

  std::string path_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
  double lastTime_ = 0.0;
  int events_ = 0;
};

}  // namespace autoplay
