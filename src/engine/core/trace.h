#pragma once
// The run trace: game code reports events, and when `--trace FILE` is given each becomes one JSON
// object per line: {"frame":N,"time":T,"kind":"...", ...fields}. Off by default; reporting costs
// one branch when off.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace carvex {

class Trace {
 public:
  /// True when a trace file or writer is installed.
  static bool Enabled();
  /// Reports one event with its fields (a JSON object; other values are stored under "value").
  static void Emit(std::string_view kind, const nlohmann::ordered_json& fields = {});

  /// Opens a trace file (truncated). Returns false and logs when it cannot be opened.
  static bool OpenFile(const std::string& path);
  /// Installs a line writer instead of a file (tests); an empty function turns tracing off.
  static void SetWriter(std::function<void(const std::string& line)> writer);
  /// Where frame numbers and game time come from (the running world).
  static void SetClock(std::function<uint64_t()> frame, std::function<double()> time);
  /// Flushes and closes the file, turning tracing off.
  static void Close();
  /// True when the trace file could not be written in full (said once in the log); stays
  /// set until the next OpenFile.
  static bool WriteFailed();
};

}  // namespace carvex
