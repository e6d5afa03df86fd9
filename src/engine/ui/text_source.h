#pragma once
// TextSource: where Text widgets that show a key find its words. The game's string tables plug in
// here, one source per world (UISystem::SetTextSource); the engine itself knows no language.

#include <span>
#include <string>
#include <string_view>

namespace carvex {

class TextSource {
 public:
  virtual ~TextSource() = default;
  /// The words of `key` in the current language. Never empty-handed: a key no table has comes
  /// back as the key itself. The view stays valid until the language or the tables change.
  virtual std::string_view Lookup(std::string_view key) = 0;
};

/// `pattern` with each "{N}" (N from 0 to 9) replaced by `args[N]`; a placeholder without an
/// argument, and every other brace, stays as written.
std::string FormatText(std::string_view pattern, std::span<const std::string> args);

}  // namespace carvex
