#pragma once
// StoredRecord: reads and writes one of the game's saved records (the user record, the skin
// collection) as the JsonSettingHelper text under its settings key. A stored text that does not
// read as the record is never lost: it is copied to "<key>.damaged", reported, and read as absent,
// so the game starts with a fresh record instead of failing.

#include <optional>
#include <string>
#include <string_view>

#include "framework/setting/setting_store.h"
#include "game/frame/json_setting_helper.h"

namespace Kestrel {

class StoredRecord {
 public:
  /// Suffix of the key that keeps a damaged text.
  static constexpr std::string_view kDamagedSuffix = ".damaged";

  /// The record stored under `key`; nothing when the key is absent or its text is empty, or when
  /// the text does not read as a T (then kept under key + kDamagedSuffix, with a log line).
  template <typename T>
  static std::optional<T> Load(carvex::SettingStore& store, std::string_view key) {
    if (!store.Has(key)) return std::nullopt;
    const std::string text = store.GetString(key);
    std::string error;
    std::optional<T> record = JsonSettingHelper::ToObject<T>(text, &error);
    if (!record && !error.empty()) KeepDamaged(store, key, text, error);
    return record;
  }

  /// Stores `record` under `key` as its compact JSON text. False (logged) when it was not
  /// committed.
  template <typename T>
  static bool Save(carvex::SettingStore& store, std::string_view key, const T& record) {
    return SaveText(store, key, JsonSettingHelper::ToJson(record));
  }

 private:
  static void KeepDamaged(carvex::SettingStore& store, std::string_view key, const std::string& text,
                          const std::string& error);
  static bool SaveText(carvex::SettingStore& store, std::string_view key, const std::string& text);
};

}  // namespace Kestrel
