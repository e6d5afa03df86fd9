#pragma once
// Timed input from a text file, for headless runs, demos and tests. One event per line; `#`
// starts a comment; blank lines are allowed:
//   <game seconds> tap [x y]          pointer down and up in the same frame (default: the centre)
//   <game seconds> down <id> <x> <y>
//   <game seconds> move <id> <x> <y>
//   <game seconds> up <id> <x> <y>
//   <game seconds> key <name>         key down and up in the same frame
// x and y are fractions 0..1 of the window, measured from the bottom-left. Key names are the
// ones the desktop shell gives keys ("Space", "Return", "C", "F11", "Escape", "Keypad Enter",
// "GamepadA"; see ScriptKeyName); "Enter" is taken for "Return". A script is read as a stream
// (a pipe works) and may hold at most kMaxScriptBytes.

#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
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

/// The largest script read: a recorded bot run takes about 2.5 kB a level, so this holds more
/// than 3000 levels, and a hostile file costs at most ~80 MB of events, never gigabytes.
constexpr size_t kMaxScriptBytes = size_t{8} << 20;
/// The longest line: the longest real one is a pointer line with its frame comment (~60 bytes).
constexpr size_t kMaxScriptLineBytes = 4096;

/// The key name a script line may use, as the input sees it ("Enter" gives "Return"); nothing
/// for a name no key has.
std::optional<std::string> ScriptKeyName(std::string_view name);

/// Parses a script. On the first bad line returns nothing and sets `error` to
/// "<source>:<line>: <problem>".
std::optional<std::vector<ScriptedEvent>> ParseInputScript(const std::string& text,
                                                           const std::string& sourceName,
                                                           std::string& error);
/// The same from a stream, line by line, refusing more than `maxBytes` in all (or a line longer
/// than kMaxScriptLineBytes) with an error naming the limit.
std::optional<std::vector<ScriptedEvent>> ParseInputScript(std::istream& in, const std::string& sourceName,
                                                           std::string& error,
                                                           size_t maxBytes = kMaxScriptBytes);

/// Plays parsed events at their game times (an event fires on the first frame whose game time
/// reaches its time).
class ScriptedInput : public InputSource {
 public:
  explicit ScriptedInput(std::vector<ScriptedEvent> events);
  /// Reads and parses a file, a pipe or a FIFO; nothing on failure, with `error` set.
  static std::optional<ScriptedInput> FromFile(const std::string& path, std::string& error);

  void Poll(double gameTime, Input& input) override;
  bool Finished() const { return next_ >= events_.size(); }
  double LastEventTime() const { return events_.empty() ? 0.0 : events_.back().time; }

 private:
  std::vector<ScriptedEvent> events_;
  size_t next_ = 0;
};

}  // namespace carvex
