/*
 * Turns a text script into a time-sorted list of events and feeds them to Input as game time
 * advances. FromFile reads the file and passes its text to ParseInputScript, which checks each
 * line and stops at the first bad one. Poll then walks the list with `next_`, which only moves
 * forward, so each event plays once. Positions stay fractions of the window until Poll scales them
 * to pixels.
 */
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

std::optional<std::vector<ScriptedEvent>> ParseInputScript(const std::string& text,
                                                           const std::string& sourceName,
                                                           std::string& error) {
  std::vector<ScriptedEvent> events;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  // Captures `lineNo` by reference, so the message names the line being read at the moment of
  // failure.
  auto fail = [&](const std::string& problem) {
    error = Str(sourceName, ":", lineNo, ": ", problem);
    return std::nullopt;
  };
  while (std::getline(in, line)) {
    // Blank and comment lines count too, which keeps the reported number equal to the line in the
    // file.
    ++lineNo;
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    // Splitting on whitespace also drops the carriage return of a Windows line ending.
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;

    ScriptedEvent e;
    if (!ParseDouble(w[0], e.time) || e.time < 0.0) return fail("bad time '" + Quote(w[0]) + "'");
    if (w.size() < 2) return fail("missing event kind");
    const std::string& kind = w[1];
    if (kind == "tap") {
      e.kind = ScriptedEvent::Kind::Tap;
      // Four words are time, kind, x and y; two words leave the position at its default of (0.5,
      // 0.5). Three words would give x without y and are refused.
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
      // The id may be any int, negative ones included; nothing here checks that a move or up
      // follows a down.
      if (!ParseInt(w[2], e.pointerId)) return fail("bad pointer id '" + Quote(w[2]) + "'");
      if (!ParseFraction(w[3], e.position.x) || !ParseFraction(w[4], e.position.y))
        return fail("position must be two numbers in 0..1");
    } else if (kind == "key") {
      e.kind = ScriptedEvent::Kind::Key;
      if (w.size() != 3) return fail("key needs one key name");
      e.key = w[2];
    } else {
      return fail("unknown event '" + Quote(kind) + "'");
    }
    events.push_back(std::move(e));
  }
  // Events fire in time order; lines written out of order keep their relative order per time.
  std::stable_sort(events.begin(), events.end(),
                   [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.time < b.time; });
  // The sorted order lets Poll stop at the first event that is not yet due and lets LastEventTime
  // read the last element.
  return events;
}

ScriptedInput::ScriptedInput(std::vector<ScriptedEvent> events) : events_(std::move(events)) {}

std::optional<ScriptedInput> ScriptedInput::FromFile(const std::string& path, std::string& error) {
  // A folder opens as a stream on Linux and reads as empty: the run would go on with no input.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    // The `error_code` overloads return false instead of throwing, so a missing path and a folder
    // both end up here, and `exists` picks the message.
    error = std::filesystem::exists(path, ec) ? "input script " + path + " is not a file"
                                              : "cannot read input script " + path;
    return std::nullopt;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot read input script " + path;
    return std::nullopt;
  }
  std::stringstream buffer;
  // Copying an empty file sets the fail bit on `buffer`, not on `file`, so an empty script still
  // parses, to no events.
  buffer << file.rdbuf();
  if (file.bad()) {
    error = "cannot read input script " + path;
    return std::nullopt;
  }
  auto events = ParseInputScript(buffer.str(), path, error);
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
