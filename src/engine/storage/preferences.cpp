/*
 * Maps int, float and string preferences onto the integer, real and text values of one
 * KeyValueStore. Setters widen their argument to the store's type and queue it with `Put`; getters
 * fetch the variant and accept just the alternative their setter writes. An absent key gives the
 * default silently, while a mismatch also logs a warning. No state is held here besides the store.
 */
#include "engine/storage/preferences.h"

#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/storage/key_value_store.h"
#include "engine/storage/value_text.h"

namespace carvex {
namespace {

constexpr const char* kTable = "preferences";

void ReportMismatch(const KeyValueStore& store, std::string_view key, const KeyValueStore::Value& found,
                    const char* wanted, const std::string& fallback) {
  Log::Warning(Str("preferences: '", key, "' in ", store.Path(), " holds ", KeyValueStore::TypeName(found),
                   ", not ", wanted, "; using the default ", fallback));
}

}  // namespace

Preferences::Preferences() : Preferences(Paths::DataDir() + "/" + kFileName) {}

// The typed column is what lets getters tell kinds apart; with `ValueColumn::Text` numbers would
// come back as text and fail the checks in `GetInt` and `GetFloat`.
Preferences::Preferences(std::string path)
    : store_(std::make_unique<KeyValueStore>(std::move(path), kTable, ValueColumn::Typed)) {}

// Defined here because deleting through the `unique_ptr` needs the complete KeyValueStore, which
// the header only declares.
Preferences::~Preferences() = default;

bool Preferences::HasKey(std::string_view key) const { return store_->Has(key); }

int Preferences::GetInt(std::string_view key, int defaultValue) const {
  const auto value = store_->Get(key);
  if (!value) return defaultValue;
  if (const auto* number = std::get_if<std::int64_t>(&*value)) {
    // The store keeps 64 bits, so another writer may have left a larger number: 3000000000 exceeds
    // 2147483647 and gives the default instead of a wrapped value.
    if (*number >= std::numeric_limits<int>::min() && *number <= std::numeric_limits<int>::max())
      return static_cast<int>(*number);
    Log::Warning(Str("preferences: '", key, "' in ", store_->Path(), " holds ", *number,
                     ", outside the int range; using the default ", defaultValue));
    return defaultValue;
  }
  ReportMismatch(*store_, key, *value, "an integer", std::to_string(defaultValue));
  return defaultValue;
}

bool Preferences::SetInt(std::string_view key, int value) {
  return store_->Put(key, static_cast<std::int64_t>(value));
}

float Preferences::GetFloat(std::string_view key, float defaultValue) const {
  const auto value = store_->Get(key);
  if (!value) return defaultValue;
  // Integers are not converted: 5 written by `SetInt` reads as the default here.
  if (const auto* number = std::get_if<double>(&*value)) return static_cast<float>(*number);
  ReportMismatch(*store_, key, *value, "a real", value_text::FromFloat(defaultValue));
  return defaultValue;
}

bool Preferences::SetFloat(std::string_view key, float value) {
  // SQLite turns NaN into NULL, which `GetFloat` would report as a mismatch; returning early
  // leaves any earlier value in place.
  if (std::isnan(value)) {
    Log::Warning(Str("preferences: refusing to store NaN under '", key, "' in ", store_->Path()));
    return false;
  }
  // Stored as the double nearest to the float's shortest text (0.3f becomes 0.3, not
  // 0.30000001192...), so the file reads naturally; converting back to float gives the same float.
  double stored = value;
  value_text::ToDouble(value_text::FromFloat(value), stored);
  return store_->Put(key, stored);
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) const {
  const auto value = store_->Get(key);
  if (!value) return std::string(defaultValue);
  if (const auto* text = std::get_if<std::string>(&*value)) return *text;
  ReportMismatch(*store_, key, *value, "text", Str('"', defaultValue, '"'));
  return std::string(defaultValue);
}

bool Preferences::SetString(std::string_view key, std::string_view value) { return store_->Put(key, value); }

void Preferences::DeleteKey(std::string_view key) { store_->Remove(key); }

void Preferences::DeleteAll() { store_->RemoveAll(); }

// Waits at most the store's default timeout of 2000 ms; after false the changes can still be
// queued.
bool Preferences::Save() { return store_->Flush(); }

const std::string& Preferences::Path() const { return store_->Path(); }

}  // namespace carvex
