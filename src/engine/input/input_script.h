#pragma once
// Timed input from a text file, for headless runs, demos and tests. One event per line; `#`
// starts a comment; blank lines are allowed:
//   <game seconds> tap [x y]          pointer down and up in the same frame (default: the centre)
//   <game seconds> down <id> <x> <y>
//   <game seconds> move <id> <x> <y>
//   <game seconds> up <id> <x> <y>
//   <game seconds> key <name>         key down and up in the same frame
// x and y are fractions 0..1 of the window, measured from the bottom-left.

#include <optional>
#include <string>
#include <vector>

#include "engine/input/input.h"

namespace carvex {

struct ScriptedEvent {
  double time = 0.0;
  enum class Kind { Tap, Down, Move, Up, Key } kind = Kind::Tap;
  int pointerId = 0;
  Vec2 position{0.5f, 0.5f};  ///< fraction of the window
  std::string key;
};

/// Parses a script. On the first bad line returns nothing and sets `error` to
/// "<source>:<line>: <problem>".
std::optional<std::vector<ScriptedEvent>> ParseInputScript(const std::string& text,
                                                           const std::string& sourceName,
                                                           std::string& error);

/// Plays parsed events at their game times (an event fires on the first frame whose game time
/// reaches its time).
class ScriptedInput : public InputSource {
 public:
  explicit ScriptedInput(std::vector<ScriptedEvent> events);
  /// Reads and parses a file; nothing on failure, with `error` set.
  static std::optional<ScriptedInput> FromFile(const std::string& path, std::string& error);

  void Poll(double gameTime, Input& input) override;
  bool Finished() const { return next_ >= events_.size(); }
  double LastEventTime() const { return events_.empty() ? 0.0 : events_.back().time; }

 private:
  std::vector<ScriptedEvent> events_;
  size_t next_ = 0;
};

}  // namespace carvex
