/*
 * Fills numbered placeholders in one left-to-right pass, so braces inside an inserted argument are
 * copied and not expanded again.
 */
#include "engine/ui/text_source.h"

namespace carvex {

std::string FormatText(std::string_view pattern, std::span<const std::string> args) {
  std::string out;
  out.reserve(pattern.size());
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' && pattern[i + 1] >= '0' &&
        pattern[i + 1] <= '9') {
      const size_t n = static_cast<size_t>(pattern[i + 1] - '0');
      // With one argument, "{1}" fails this test and its brace is copied like other text.
      if (n < args.size()) {
        out += args[n];
        i += 2;
        continue;
      }
    }
    out += pattern[i];
  }
  return out;
}

}  // namespace carvex
