/*
 * Turns typed settings into text and back on top of a KeyValueStore, which does the storing,
 * waiting and removing. Setters reduce their value to text and end in one Put; getters start from
 * GetText, so a row that holds a number goes through the same parsing as text. Scalar getters fall
 * back to the caller's default, while GetObject answers false. The JSON helper is looked up on
 * each object call, so it may be installed after the store is built.
 */
#include "framework/setting/setting_store.h"

#include <cxxabi.h>

#include <cstdlib>
#include <variant>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/storage/key_value_store.h"
#include "engine/storage/value_text.h"
#include "framework/setting/json_helper.h"

namespace carvex {
namespace {

constexpr const char* kTable = "settings";
// Longest piece of a stored text quoted in a log line.
constexpr size_t kQuoteLimit = 80;

std::string Quote(std::string_view text) {
  // A text of exactly 80 bytes is quoted whole; one of 81 is cut to its first 80 and ends in dots.
  if (text.size() <= kQuoteLimit) return Str('"', text, '"');
  return Str('"', text.substr(0, kQuoteLimit), "...\"");
}

// A table written only by this store holds text; another tool may have put a number in.
std::string AsText(const KeyValueStore::Value& value) {
  // The case numbers follow the order of the alternatives in KeyValueStore::Value, so a change to
  // that variant must be repeated here. Any other alternative reads as empty text.
  switch (value.index()) {
    case 1: return value_text::FromInt(std::get<std::int64_t>(value));
    case 2: return value_text::FromDouble(std::get<double>(value));
    case 3: return std::get<std::string>(value);
    default: return {};
  }
}

// Readable type names for log lines ("Progress::Record" rather than "N8Progress6RecordE").
std::string TypeName(std::type_index type) {
  int status = 0;
  char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && readable ? readable : type.name();
  // The demangler allocates its result with malloc, so it is freed once copied into `name`; after
  // a failure it is null, which free accepts.
  std::free(readable);
  return name;
}

// An absent key gives the default silently; a text that `parse` refuses gives it too, but with a
// warning. Parsing fills a separate value, so a failed attempt cannot disturb the default.
template <typename T>
T Read(const std::optional<std::string>& text, std::string_view key, T defaultValue, const char* kind,
       bool (*parse)(std::string_view, T&), const std::string& defaultText) {
  if (!text) return defaultValue;
  T value{};
  if (parse(*text, value)) return value;
  Log::Warning(Str("settings: '", key, "' holds ", Quote(*text), ", not ", kind, "; using the default ", defaultText));
  return defaultValue;
}

}  // namespace

std::string SettingStore::DefaultPath() { return Paths::DataDir() + "/" + kFileName; }

SettingStore::SettingStore(std::string databasePath)
    : store_(std::make_unique<KeyValueStore>(std::move(databasePath), kTable, ValueColumn::Text)) {}

// Defined here because the header only forward-declares KeyValueStore, and unique_ptr needs the
// complete type to delete it.
SettingStore::~SettingStore() = default;

bool SettingStore::Has(std::string_view key) const { return store_->Has(key); }
bool SettingStore::Remove(std::string_view key) { return store_->Remove(key); }
void SettingStore::RemoveAll() { store_->RemoveAll(); }
bool SettingStore::Save() { return store_->Flush(); }
int SettingStore::Count() const { return store_->Count(); }
std::vector<std::string> SettingStore::Keys() const { return store_->Keys(); }
const std::string& SettingStore::Path() const { return store_->Path(); }

std::optional<std::string> SettingStore::GetText(std::string_view key) const {
  auto value = store_->Get(key);
  if (!value) return std::nullopt;
  // `value` is a local copy, so its string can be moved out without touching the store.
  if (auto* text = std::get_if<std::string>(&*value)) return std::move(*text);
  return AsText(*value);
}

bool SettingStore::GetBool(std::string_view key, bool defaultValue) const {
  return Read<bool>(GetText(key), key, defaultValue, "a bool", value_text::ToBool, value_text::FromBool(defaultValue));
}

int SettingStore::GetInt(std::string_view key, int defaultValue) const {
  return Read<int>(GetText(key), key, defaultValue, "an int", value_text::ToInt, value_text::FromInt(defaultValue));
}

float SettingStore::GetFloat(std::string_view key, float defaultValue) const {
  return Read<float>(GetText(key), key, defaultValue, "a float", value_text::ToFloat,
                     value_text::FromFloat(defaultValue));
}

std::string SettingStore::GetString(std::string_view key, std::string_view defaultValue) const {
  auto text = GetText(key);
  return text ? std::move(*text) : std::string(defaultValue);
}

bool SettingStore::SetBool(std::string_view key, bool value) {
  return store_->Put(key, std::string_view(value_text::FromBool(value)));
}

bool SettingStore::SetInt(std::string_view key, int value) {
  return store_->Put(key, std::string_view(value_text::FromInt(value)));
}

bool SettingStore::SetFloat(std::string_view key, float value) {
  return store_->Put(key, std::string_view(value_text::FromFloat(value)));
}

bool SettingStore::SetString(std::string_view key, std::string_view value) { return store_->Put(key, value); }

bool SettingStore::SetObject(std::string_view key, const void* object, std::type_index type) {
  const auto helper = JsonHelper::Installed();
  if (!helper) {
    Log::Error(Str("settings: no JSON helper installed; '", key, "' (", TypeName(type), ") not stored"));
    return false;
  }
  const auto json = helper->ToJson(object, type);
  if (!json) {
    Log::Error(Str("settings: the JSON helper cannot write ", TypeName(type), "; '", key, "' not stored"));
    return false;
  }
  return store_->Put(key, std::string_view(*json));
}

bool SettingStore::GetObject(std::string_view key, void* object, std::type_index type) const {
  const auto text = GetText(key);
  // An empty text counts as absent and is not logged; the helper is not asked and `object` stays
  // as it was made.
  if (!text || text->empty()) return false;
  const auto helper = JsonHelper::Installed();
  if (!helper) {
    Log::Error(Str("settings: no JSON helper installed; cannot read '", key, "' (", TypeName(type), ")"));
    return false;
  }
  // The helper may have filled part of `object` before failing; the public template drops the
  // object on false, so callers don't see a half-read one.
  if (!helper->ToObject(*text, object, type)) {
    Log::Warning(Str("settings: '", key, "' holds ", Quote(*text), ", which does not read as ", TypeName(type),
                     "; treating it as absent"));
    return false;
  }
  return true;
}

}  // namespace carvex
