/*
 * Keeps each setting as text in one map and converts it only when it is read. Parse cuts
 * configuration text into lines and hands each name and value to Set, while the typed getters look
 * the text up through Find and convert it on every call. An absent name gives the fallback
 * silently; text that does not convert gives it with a warning, so a bad value shows up at the
 * read and not at the parse.
 */
#include "framework/misc/config_store.h"

#include <charconv>

#include "engine/core/log.h"

namespace carvex {
namespace {
// The '\r' in the set lets text with Windows line ends parse cleanly. For " a=1\r" the first kept
// index is 1 and the last is 3, so the length is 3 - 1 + 1 = 3.
std::string_view Trim(std::string_view s) {
  const char* spaces = " \t\r";
  const size_t first = s.find_first_not_of(spaces);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(spaces) - first + 1);
}

void LogNotA(std::string_view name, const std::string& text, const char* kind) {
  Log::Warning(Str("ConfigStore: '", name, "' = '", text, "' is not ", kind, "; using the fallback"));
}
}  // namespace

const std::string* ConfigStore::Find(std::string_view name) const {
  auto it = values_.find(name);
  return it == values_.end() ? nullptr : &it->second;
}

bool ConfigStore::Has(std::string_view name) const { return Find(name) != nullptr; }

bool ConfigStore::GetBool(std::string_view name, bool fallback) const {
  const std::string* text = Find(name);
  if (!text) return fallback;
  if (*text == "true" || *text == "1") return true;
  if (*text == "false" || *text == "0") return false;
  LogNotA(name, *text, "a boolean");
  return fallback;
}

int ConfigStore::GetInt(std::string_view name, int fallback) const {
  const std::string* text = Find(name);
  if (!text) return fallback;
  int value = 0;
  auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
  // Both tests are needed: from_chars stops without an error at the first character it cannot use,
  // so "12abc" yields 12 with `end` short of the text's end and counts as no integer. A number too
  // large for int sets `ec`.
  if (ec == std::errc() && end == text->data() + text->size()) return value;
  LogNotA(name, *text, "an integer");
  return fallback;
}

float ConfigStore::GetFloat(std::string_view name, float fallback) const {
  const std::string* text = Find(name);
  if (!text) return fallback;
  float value = 0.0f;
  auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (ec == std::errc() && end == text->data() + text->size()) return value;
  LogNotA(name, *text, "a number");
  return fallback;
}

std::string ConfigStore::GetString(std::string_view name, std::string_view fallback) const {
  const std::string* text = Find(name);
  return text ? *text : std::string(fallback);
}

void ConfigStore::Set(std::string_view name, std::string_view value) {
  values_.insert_or_assign(std::string(name), std::string(value));
}

bool ConfigStore::Remove(std::string_view name) {
  auto it = values_.find(name);
  if (it == values_.end()) return false;
  values_.erase(it);
  return true;
}

int ConfigStore::Parse(std::string_view text) {
  int read = 0;
  int lineNumber = 0;
  while (!text.empty()) {
    const size_t eol = text.find('\n');
    std::string_view line = Trim(text.substr(0, eol));
    // The rest is cut off before any `continue` below, so a skipped line still moves the loop on.
    text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
    ++lineNumber;
    if (line.empty() || line.front() == '#') continue;
    const size_t eq = line.find('=');
    std::string_view name = eq == std::string_view::npos ? std::string_view{} : Trim(line.substr(0, eq));
    if (name.empty()) {
      Log::Warning(Str("ConfigStore: line ", lineNumber, " '", line, "' is not name=value; skipped"));
      continue;
    }
    // Only the first '=' splits, so "a=b=c" stores "b=c" under "a", and "a=" stores an empty
    // value. A repeated name replaces the earlier value yet still adds to the count.
    Set(name, Trim(line.substr(eq + 1)));
    ++read;
  }
  return read;
}

}  // namespace carvex
