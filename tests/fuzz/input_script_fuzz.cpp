// The `--script` format: timed input events, one a line.
// Rules: no fault; a script that parses has only finite, non-negative times in order and
// positions inside the window; playing it to its last time fires every event; a bad script names
// its line in an error of bounded length.

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/input/input.h"
#include "engine/input/input_script.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto events = carvex::ParseInputScript(text, "fuzz.script", error);
  if (!events) {
    FUZZ_CHECK(error.rfind("fuzz.script:", 0) == 0, "an error names the script and its line");
    FUZZ_CHECK(error.size() <= 1024, "an error quotes the bad line short");
    return 0;
  }
  double last = 0.0;
  for (const carvex::ScriptedEvent& e : *events) {
    FUZZ_CHECK(std::isfinite(e.time) && e.time >= 0.0, "event times are finite and not negative");
    FUZZ_CHECK(e.time >= last, "events are in time order");
    last = e.time;
    FUZZ_CHECK(e.position.x >= 0.0f && e.position.x <= 1.0f && e.position.y >= 0.0f &&
                   e.position.y <= 1.0f,
               "positions are inside the window");
  }
  carvex::ScriptedInput script(std::move(*events));
  carvex::Input input;
  // Half-way, then at the end: every event has fired by its own time.
  script.Poll(script.LastEventTime() / 2, input);
  script.Poll(script.LastEventTime(), input);
  FUZZ_CHECK(script.Finished(), "every event fires by the last event's time");
  return 0;
}
