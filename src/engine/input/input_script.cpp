#include "engine/input/input_script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/quote.h"

namespace carvex {
namespace {

// Only finite numbers: from_chars also reads "nan" and "inf", and a NaN time would break the
// time order that playback relies on.
bool ParseDouble(const std::string& s, double& out) {
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(s.data(), end, out);
  // The whole word must be consumed: "1.5s" parses as 1.5 but stops at "s" and is refused.
  return ec == std::errc() && ptr == end && std::isfinite(out);
}

bool ParseInt(const std::string& s, int& out) {
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(s.data(), end, out);
  // A number too large for an int sets `ec`, so it is refused rather than wrapped.
  return ec == std::errc() && ptr == end;
}

bool ParseFraction(const std::string& s, float& out) {
  double d;
  // `out` is written only on success, so a refused value leaves the event's default in place.
  if (!ParseDouble(s, d) || !(d >= 0.0 && d <= 1.0)) return false;
  out = static_cast<float>(d);
  return true;
}

}  // namespace

std::optional<std::string> ScriptKeyName(std::string_view name) {
  // The names SDL gives the keys a player may press here, and the shell's gamepad buttons.
  static constexpr std::string_view kNamed[] = {
      "Space", "Return", "Escape", "Tab", "Backspace", "Delete", "Insert", "Home", "End",
      "PageUp", "PageDown", "Left", "Right", "Up", "Down", "Keypad Enter", "Left Shift",
      "Right Shift", "Left Ctrl", "Right Ctrl", "Left Alt", "Right Alt", "GamepadA", "GamepadB",
      "GamepadX", "GamepadY", "GamepadBack", "GamepadGuide", "GamepadStart", "GamepadLeftStick",
      "GamepadRightStick", "GamepadLeftShoulder", "GamepadRightShoulder", "GamepadDpadUp",
      "GamepadDpadDown", "GamepadDpadLeft", "GamepadDpadRight"};
  if (name == "Enter") return std::string("Return");
  for (std::string_view known : kNamed)
    if (name == known) return std::string(name);
  if (name.size() == 1 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9')))
    return std::string(name);
  // F1..F12
  int f = 0;
  if (name.size() >= 2 && name[0] == 'F' && name[1] != '0') {
    auto [ptr, ec] = std::from_chars(name.data() + 1, name.data() + name.size(), f);
    if (ec == std::errc() && ptr == name.data() + name.size() && f >= 1 && f <= 12) return std::string(name);
  }
  return std::nullopt;
}

namespace {

// Parses one line into `events`; false with `error` set on a bad line.
bool ParseLine(std::string line, int lineNo, const std::string& sourceName, std::vector<ScriptedEvent>& events,
               std::string& error) {
  auto fail = [&](const std::string& problem) {
    error = Str(sourceName, ":", lineNo, ": ", problem);
    return false;
  };
  if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
  std::istringstream words(line);
  std::vector<std::string> w;
  for (std::string word; words >> word;) w.push_back(word);
  if (w.empty()) return true;

  ScriptedEvent e;
  if (!ParseDouble(w[0], e.time) || e.time < 0.0) return fail("bad time '" + Quote(w[0]) + "'");
  if (w.size() < 2) return fail("missing event kind");
  const std::string& kind = w[1];
  if (kind == "tap") {
    e.kind = ScriptedEvent::Kind::Tap;
    if (w.size() == 4) {
      if (!ParseFraction(w[2], e.position.x) || !ParseFraction(w[3], e.position.y))
        return fail("tap position must be two numbers in 0..1");
    } else if (w.size() != 2) {
      return fail("tap takes no position or both x and y");
    }
  } else if (kind == "down" || kind == "move" || kind == "up") {
    e.kind = kind == "down" ? ScriptedEvent::Kind::Down
             : kind == "move" ? ScriptedEvent::Kind::Move
                              : ScriptedEvent::Kind::Up;
    if (w.size() != 5) return fail(kind + " needs <id> <x> <y>");
    if (!ParseInt(w[2], e.pointerId)) return fail("bad pointer id '" + Quote(w[2]) + "'");
    if (!ParseFraction(w[3], e.position.x) || !ParseFraction(w[4], e.position.y))
      return fail("position must be two numbers in 0..1");
  } else if (kind == "key") {
    e.kind = ScriptedEvent::Kind::Key;
    if (w.size() < 3) return fail("key needs a key name");
    // A name of two words ("Keypad Enter", "Left Shift") is the rest of the line.
    std::string name = w[2];
    for (size_t i = 3; i < w.size(); ++i) name += " " + w[i];
    std::optional<std::string> known = ScriptKeyName(name);
    if (!known) return fail("unknown key '" + Quote(name) + "' (Space, Enter, C, F11, Escape, A..Z, ...)");
    e.key = std::move(*known);
  } else {
    return fail("unknown event '" + Quote(kind) + "'");
  }
  events.push_back(std::move(e));
  return true;
}

}  // namespace

std::optional<std::vector<ScriptedEvent>> ParseInputScript(std::istream& in, const std::string& sourceName,
                                                           std::string& error, size_t maxBytes) {
  std::vector<ScriptedEvent> events;
  std::string line;
  int lineNo = 0;
  size_t total = 0;
  char chunk[16384];
  bool lineTooLong = false;
  // Read in chunks, so neither a huge file nor one endless line is held before it is refused.
  while (in) {
    in.read(chunk, sizeof chunk);
    const size_t got = static_cast<size_t>(in.gcount());
    if (got == 0) break;
    total += got;
    if (total > maxBytes) {
      error = Str(sourceName, ": the script is larger than ", maxBytes >> 20, " MB (the most a script may hold)");
      return std::nullopt;
    }
    for (size_t i = 0; i < got; ++i) {
      if (chunk[i] != '\n') {
        if (line.size() >= kMaxScriptLineBytes) lineTooLong = true;
        else line.push_back(chunk[i]);
        continue;
      }
      ++lineNo;
      if (lineTooLong) {
        error = Str(sourceName, ":", lineNo, ": line longer than ", kMaxScriptLineBytes, " bytes");
        return std::nullopt;
      }
      if (!ParseLine(std::move(line), lineNo, sourceName, events, error)) return std::nullopt;
      line.clear();
    }
  }
  if (in.bad()) {
    error = "cannot read input script " + sourceName;
    return std::nullopt;
  }
  ++lineNo;
  if (lineTooLong) {
    error = Str(sourceName, ":", lineNo, ": line longer than ", kMaxScriptLineBytes, " bytes");
    return std::nullopt;
  }
  if (!line.empty() && !ParseLine(std::move(line), lineNo, sourceName, events, error)) return std::nullopt;
  // Events fire in time order; lines written out of order keep their relative order per time.
  std::stable_sort(events.begin(), events.end(),
                   [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.time < b.time; });
  return events;
}

std::optional<std::vector<ScriptedEvent>> ParseInputScript(const std::string& text,
                                                           const std::string& sourceName,
                                                           std::string& error) {
  std::istringstream in(text);
  return ParseInputScript(in, sourceName, error, std::max(text.size(), kMaxScriptBytes));
}

ScriptedInput::ScriptedInput(std::vector<ScriptedEvent> events) : events_(std::move(events)) {}

std::optional<ScriptedInput> ScriptedInput::FromFile(const std::string& path, std::string& error) {
  // A folder opens as a stream on Linux and reads as empty: the run would go on with no input.
  // Files, pipes and FIFOs (`--script <(...)`) are streams and read alike.
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) {
    error = "cannot read input script " + path;
    return std::nullopt;
  }
  if (!std::filesystem::is_regular_file(status) && !std::filesystem::is_fifo(status)) {
    error = "input script " + path + " is not a file";
    return std::nullopt;
  }
  // A file says its size at once; a pipe is counted as it streams.
  if (std::filesystem::is_regular_file(status) && std::filesystem::file_size(path, ec) > kMaxScriptBytes && !ec) {
    error = Str(path, ": the script is larger than ", kMaxScriptBytes >> 20, " MB (the most a script may hold)");
    return std::nullopt;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot read input script " + path;
    return std::nullopt;
  }
  auto events = ParseInputScript(file, path, error);
  if (!events) return std::nullopt;
  return ScriptedInput(std::move(*events));
}

void ScriptedInput::Poll(double gameTime, Input& input) {
  // Summed frame times fall slightly short: ten steps of 0.1 add up to just under 1.0. The
  // tolerance lets an event at 1.0 fire on that frame instead of one frame late.
  constexpr double kTolerance = 1e-9;
  Vec2 screen = input.ScreenSize();
  // A long frame can pass several events; all that are due are queued together, in time order.
  while (next_ < events_.size() && events_[next_].time <= gameTime + kTolerance) {
    const ScriptedEvent& e = events_[next_++];
    // The size is read on each Poll, so a resize affects later events. On a 540 x 960 window the
    // default centre becomes (270, 480).
    Vec2 pixels(e.position.x * screen.x, e.position.y * screen.y);
    switch (e.kind) {
      case ScriptedEvent::Kind::Tap: input.EnqueueTap(pixels, e.pointerId); break;
      case ScriptedEvent::Kind::Down:
        input.Enqueue({InputEventType::PointerDown, e.pointerId, pixels, {}});
        break;
      case ScriptedEvent::Kind::Move:
        input.Enqueue({InputEventType::PointerMove, e.pointerId, pixels, {}});
        break;
      case ScriptedEvent::Kind::Up:
        input.Enqueue({InputEventType::PointerUp, e.pointerId, pixels, {}});
        break;
      case ScriptedEvent::Kind::Key:
        // Both land in the same frame: GetKeyDown reports the key, but GetKey is already false
        // once BeginFrame has replayed the pair.
        input.Enqueue({InputEventType::KeyDown, 0, {}, e.key});
        input.Enqueue({InputEventType::KeyUp, 0, {}, e.key});
        break;
    }
  }
}

}  // namespace carvex
