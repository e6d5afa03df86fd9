/*
 * Turns the text of one language file into a map from key to words, and checks each line on the
 * way in. Parse splits and trims the lines, passes keys to IsValidKey and texts to IsValidUtf8,
 * undoes the escapes and keeps the first text given for a key. Find then reads from the map, and
 * its pointers hold until the next Parse clears it.
 */
#include "framework/localization/string_table.h"

#include "engine/core/log.h"
#include "engine/core/quote.h"

namespace carvex {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The lead byte gives n, the number of continuation bytes, and the top bits of the code point;
// each further byte adds six bits. C3 A9 gives n = 1 and 0x03, then 0xE9. C0 80 decodes to 0,
// below kMin[1] = 0x80, and is refused as overlong.
bool IsValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t n = 0;
    char32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      n = 1, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 2, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      n = 3, cp = c & 0x07;
    } else {
      return false;
    }
    for (size_t k = 1; k <= n; ++k) {
      if (i + k >= s.size()) return false;
      const auto t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (t & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not text.
    static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
}

}  // namespace

bool StringTable::IsValidKey(std::string_view key) {
  if (key.empty() || key.size() > kMaxKeyBytes) return false;
  for (char c : key) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

const std::string* StringTable::Find(std::string_view key) const {
  auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : &it->second;
}

bool StringTable::Parse(std::string_view text, std::string_view name) {
  // Cleared before the size check, so a refused file leaves the table empty.
  entries_.clear();
  keys_.clear();
  skipped_ = 0;
  if (text.size() > kMaxFileBytes) {
    Log::Error(Str("Texts: ", Quote(name), " is ", text.size(), " bytes, more than a string table may be (",
                   kMaxFileBytes, "); it is not read"));
    return false;
  }
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a byte-order mark some editors add
  int warnings = 0;
  const auto skip = [&](size_t line, std::string_view why) {
    ++skipped_;
    if (++warnings <= kMaxWarnings) Log::Warning(Str("Texts: ", Quote(name), ":", line, ": ", why, "; line skipped"));
  };
  size_t lineNo = 0;
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find('\n', pos);
    // A last line without '\n' ends at the text's end; pos then passes the size and the loop
    // stops.
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = Trim(text.substr(pos, end - pos));
    pos = end + 1;
    ++lineNo;
    if (line.empty() || line.front() == '#') continue;
    // The first '=' splits the line, so "a = b = c" gives "a" the text "b = c".
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      skip(lineNo, "no '=' between key and text");
      continue;
    }
    const std::string_view key = Trim(line.substr(0, eq));
    const std::string_view raw = Trim(line.substr(eq + 1));
    if (!IsValidKey(key)) {
      skip(lineNo, Str("the key '", Quote(key, 64), "' is not letters, digits, '.', '_' or '-'"));
      continue;
    }
    if (raw.size() > kMaxTextBytes) {
      skip(lineNo, Str("the text is longer than ", kMaxTextBytes, " bytes"));
      continue;
    }
    if (!IsValidUtf8(raw)) {
      skip(lineNo, "the text is not UTF-8");
      continue;
    }
    if (entries_.size() >= kMaxEntries) {
      skip(lineNo, Str("more than ", kMaxEntries, " texts"));
      continue;
    }
    std::string value;
    value.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
      // Other escapes and a lone backslash at the end stay as written. Skipping the second
      // character makes "\\n" a backslash and an 'n', not a line break.
      if (raw[i] == '\\' && i + 1 < raw.size() && (raw[i + 1] == 'n' || raw[i + 1] == '\\')) {
        value += raw[i + 1] == 'n' ? '\n' : '\\';
        ++i;
      } else {
        value += raw[i];
      }
    }
    auto [it, added] = entries_.try_emplace(std::string(key), std::move(value));
    if (!added) {
      skip(lineNo, Str("the key '", Quote(key, 64), "' is given a second time (the first stays)"));
      continue;
    }
    keys_.push_back(it->first);
  }
  // With 25 bad lines, 20 are reported singly and this line reports the other 5.
  if (warnings > kMaxWarnings)
    Log::Warning(Str("Texts: ", Quote(name), ": ", warnings - kMaxWarnings, " more lines skipped"));
  return true;
}

}  // namespace carvex
