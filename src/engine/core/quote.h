#pragma once
// Quote: outside text (host messages, file contents, saved records, script lines) made safe to put
// in one log line. Such text can be anything: megabytes long, several lines, not even UTF-8. A
// quote keeps at most kMaxQuotedBytes of it, cut at a character boundary and followed by how long
// the whole was, and writes line breaks and other control characters as escapes, so one bad input
// can neither flood the log nor forge lines in it.

#include <cstddef>
#include <string>
#include <string_view>

namespace carvex {

/// The most bytes of outside text one quote keeps.
inline constexpr std::size_t kMaxQuotedBytes = 200;

/// `text` as it may appear in a log line (without surrounding quote marks): control characters
/// escaped ("\n", "\t", "\x01"), and when longer than `maxBytes` its first characters up to that
/// many bytes followed by "... (N bytes)".
std::string Quote(std::string_view text, std::size_t maxBytes = kMaxQuotedBytes);

}  // namespace carvex
