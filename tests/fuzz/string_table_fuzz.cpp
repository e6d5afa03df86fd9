// The string tables (Assets/Project/Texts/<code>.txt), which a resource update can deliver.
// Rules: no fault; a file past the size limit is refused whole; otherwise every key read is a
// valid key, held once, with a text of bounded length in valid UTF-8 (so it can go to the
// screen), the count stays under its limit, and placeholders take only their arguments; no log
// line quotes the file long.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/text_source.h"
#include "engine/ui/utf8.h"
#include "framework/localization/string_table.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  carvex::fuzz::QuietSink& log = carvex::fuzz::QuietLog();
  log.longest = 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  carvex::StringTable table;
  const bool read = table.Parse(text, "fuzz.txt");
  FUZZ_CHECK(read == (size <= carvex::StringTable::kMaxFileBytes), "only an oversized file is refused");
  FUZZ_CHECK(log.longest <= 2048, "a log line quotes outside text short");
  FUZZ_CHECK(table.Size() <= carvex::StringTable::kMaxEntries, "the count stays under its limit");
  FUZZ_CHECK(table.Keys().size() == table.Size(), "each key is listed once");
  const std::vector<std::string> args{"1", "22"};
  for (const std::string& key : table.Keys()) {
    FUZZ_CHECK(carvex::StringTable::IsValidKey(key), "keys are valid keys");
    const std::string* value = table.Find(key);
    FUZZ_CHECK(value != nullptr, "a listed key is found");
    FUZZ_CHECK(value->size() <= carvex::StringTable::kMaxTextBytes, "texts are bounded");
    // A text without a written U+FFFD decodes without one: no broken byte reaches the screen.
    if (value->find("\xEF\xBF\xBD") == std::string::npos)
      for (size_t pos = 0; pos < value->size();)
        FUZZ_CHECK(carvex::DecodeUtf8(*value, pos) != carvex::kReplacementChar, "texts are valid UTF-8");
    // The arguments are shorter than "{N}", so a formatted text is never longer than its pattern.
    FUZZ_CHECK(carvex::FormatText(*value, args).size() <= value->size(), "placeholders take only their arguments");
  }
  return 0;
}
