#pragma once
// ConfigStore: read-only game configuration, named values kept as text and read back typed.
// Values come from configuration text ("name=value" lines) or from code.

#include <map>
#include <string>
#include <string_view>

#include "framework/registry/framework_component.h"

namespace carvex {

class ConfigStore : public FrameworkComponent {
 public:
  bool Has(std::string_view name) const;
  /// Typed reads: the value, or `fallback` when absent or not of that type (logged).
  /// Booleans read "true"/"false" and "1"/"0".
  bool GetBool(std::string_view name, bool fallback = false) const;
  int GetInt(std::string_view name, int fallback = 0) const;
  float GetFloat(std::string_view name, float fallback = 0.0f) const;
  std::string GetString(std::string_view name, std::string_view fallback = {}) const;

  /// Adds or replaces a value.
  void Set(std::string_view name, std::string_view value);
  bool Remove(std::string_view name);
  void Clear() { values_.clear(); }
  int Count() const { return static_cast<int>(values_.size()); }

  /// Reads configuration text: one "name=value" per line, spaces around both trimmed; empty lines
  /// and lines starting with '#' are skipped; a line without '=' or without a name is logged and
  /// skipped. Returns the number of values read.
  int Parse(std::string_view text);

 private:
  const std::string* Find(std::string_view name) const;
  std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace carvex
