#pragma once
// StringTable: the words of one language. The file is UTF-8 text a translator edits by hand:
//
//   # a comment line
//   win.title = Victory!
//   hud.level = Level {0}
//
// One `key = text` a line; blanks around the key and the text are dropped; "\n" in a text is a
// line break and "\\" a backslash. Keys are letters, digits, '.', '_' and '-'. A line that does
// not read (no '=', a bad key, broken UTF-8, a key given twice) is one warning naming the file
// and line, and is skipped: one typo never costs the player every other text.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace carvex {

class StringTable {
 public:
  // A table is a few hundred short lines; these only stop a broken or hostile file from costing
  // unbounded memory or time.
  static constexpr size_t kMaxFileBytes = 1u << 20;
  static constexpr size_t kMaxEntries = 10000;
  static constexpr size_t kMaxKeyBytes = 128;
  static constexpr size_t kMaxTextBytes = 4096;
  /// Warnings written per file at most; the rest are counted in one closing line.
  static constexpr int kMaxWarnings = 20;

  /// Reads `text` (the file's contents; `name` names it in warnings), replacing what was held.
  /// False, with one error line, when the file is too big to be a table; bad lines only warn.
  bool Parse(std::string_view text, std::string_view name);

  /// The text of `key`, or nullptr.
  const std::string* Find(std::string_view key) const;
  bool Has(std::string_view key) const { return Find(key) != nullptr; }
  size_t Size() const { return entries_.size(); }
  /// Every key, in the order of the file.
  const std::vector<std::string>& Keys() const { return keys_; }
  /// Lines skipped by the last Parse.
  int SkippedLines() const { return skipped_; }

  /// True for a key made only of the characters keys may hold (and not too long).
  static bool IsValidKey(std::string_view key);

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  std::unordered_map<std::string, std::string, Hash, std::equal_to<>> entries_;
  std::vector<std::string> keys_;
  int skipped_ = 0;
};

}  // namespace carvex
