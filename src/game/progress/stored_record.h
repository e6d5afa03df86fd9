#pragma once
// StoredRecord: reads and writes one of the game's saved records (the user record, the skin
// collection) as the JsonSettingHelper text under its settings key, through the framework's
// installed JSON helper. A stored text that does not
// read as the record is never lost: it is copied to "<key>.damaged", reported, and read as absent,
// so the game starts with a fresh record instead of failing.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>

#include "framework/setting/json_helper.h"
#include "framework/setting/setting_store.h"
#include "game/frame/json_setting_helper.h"

namespace Kestrel {

class StoredRecord {
 public:
  /// Suffix of the key that keeps a damaged text.
  static constexpr std::string_view kDamagedSuffix = ".damaged";

  /// The record stored under `key`; nothing when the key is absent or its text is empty, or when
  /// the text does not read as a T (then kept under key + kDamagedSuffix, with a log line, and
  /// `damaged`, when given, set).
  template <typename T>
  static std::optional<T> Load(carvex::SettingStore& store, std::string_view key, bool* damaged = nullptr) {
    if (damaged) *damaged = false;
    if (!store.Has(key)) return std::nullopt;
    const std::string text = store.GetString(key);
    if (text.empty()) return std::nullopt;
    std::string error;
    std::optional<T> record;
    if (const auto helper = HelperFor<T>()) {
      record = helper->template ToObject<T>(text);
      if (!record) {
        // The framework's helper only says no; JsonSettingHelper names the fault for the log.
        (void)JsonSettingHelper::ToObject<T>(text, &error);
        if (error.empty()) error = "the JSON helper cannot read it";
      }
    } else {
      record = JsonSettingHelper::ToObject<T>(text, &error);
    }
    if (!record) {
      KeepDamaged(store, key, text, error);
      if (damaged) *damaged = true;
    }
    return record;
  }

  /// Stores `record` under `key` as its compact JSON text. False (logged) when it was not
  /// committed.
  template <typename T>
  static bool Save(carvex::SettingStore& store, std::string_view key, const T& record) {
    if (const auto helper = HelperFor<T>())
      if (std::optional<std::string> json = helper->ToJson(record)) return SaveText(store, key, *json);
    return SaveText(store, key, JsonSettingHelper::ToJson(record));
  }

 private:
  /// The framework's installed JSON helper when it converts T (the boot installs one that knows
  /// every saved record); otherwise records convert through JsonSettingHelper itself, which is
  /// what that helper runs.
  template <typename T>
  static std::shared_ptr<const carvex::JsonHelper> HelperFor() {
    std::shared_ptr<const carvex::JsonHelper> helper = carvex::JsonHelper::Installed();
    return helper && helper->Knows(std::type_index(typeid(T))) ? helper : nullptr;
  }
  static void KeepDamaged(carvex::SettingStore& store, std::string_view key, const std::string& text,
                          const std::string& error);
  static bool SaveText(carvex::SettingStore& store, std::string_view key, const std::string& text);
};

}  // namespace Kestrel
