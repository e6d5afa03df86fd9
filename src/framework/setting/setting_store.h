#pragma once
// The framework's settings store: typed values and JSON records under string keys, kept in one
// SQLite table `settings(key TEXT PRIMARY KEY, value TEXT)`. Every value is stored as plain text
// (bools as "true"/"false", numbers in their shortest round-trip text, records as the installed
// JSON helper writes them), so the file reads as is with the sqlite3 tool. A set is readable at once
// and handed to the store's writer thread, which commits the sets in order, so a frame never waits
// on a disk sync; `Save` (and pause, focus loss and quit through `SettingManager`) waits until every
// set so far is in the file. Use from the main thread.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace carvex {

class KeyValueStore;

class SettingStore {
 public:
  /// File name of the settings database inside the data folder.
  static constexpr const char* kFileName = "settings.db";
  /// `kFileName` inside `Paths::DataDir()`.
  static std::string DefaultPath();

  /// Opens (or creates) the database at `databasePath`; ":memory:" keeps values for this run only.
  /// A damaged file is moved aside (logged) and the store starts empty.
  explicit SettingStore(std::string databasePath);
  ~SettingStore();
  SettingStore(const SettingStore&) = delete;
  SettingStore& operator=(const SettingStore&) = delete;

  /// True when something is stored under `key`.
  bool Has(std::string_view key) const;
  /// Removes `key`; true when it was there.
  bool Remove(std::string_view key);
  /// Removes every setting.
  void RemoveAll();
  /// Waits until every setting set so far is in the file. True when it is; false at once when the
  /// store cannot write now (in memory only, a read-only or full folder, a lock held elsewhere).
  bool Save();
  /// Number of stored settings.
  int Count() const;
  /// Every stored key, in byte order.
  std::vector<std::string> Keys() const;

  /// Typed getters: the stored value, or `defaultValue` when the key is absent or its text is not a
  /// value of that type (logged, naming the key).
  bool GetBool(std::string_view key, bool defaultValue = false) const;
  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

  /// Typed setters; the value reads back at once and reaches the file with the next commit.
  bool SetBool(std::string_view key, bool value);
  bool SetInt(std::string_view key, int value);
  bool SetFloat(std::string_view key, float value);
  bool SetString(std::string_view key, std::string_view value);

  /// Stores `object` as the JSON text the installed `JsonHelper` writes for it. False (logged) when
  /// no helper is installed or it does not know `T`.
  template <typename T>
  bool SetObject(std::string_view key, const T& object) {
    return SetObject(key, static_cast<const void*>(&object), std::type_index(typeid(T)));
  }
  /// The object stored under `key`, made with T's default constructor and filled from the stored
  /// JSON by the installed helper. Nothing when the key is absent or its text is empty; nothing
  /// (logged) when the text does not read as a T or no helper is installed.
  template <typename T>
  std::optional<T> GetObject(std::string_view key) const {
    T object{};
    if (!GetObject(key, static_cast<void*>(&object), std::type_index(typeid(T)))) return std::nullopt;
    return object;
  }

  /// The database file in use.
  const std::string& Path() const;

 private:
  bool SetObject(std::string_view key, const void* object, std::type_index type);
  bool GetObject(std::string_view key, void* object, std::type_index type) const;
  /// The stored text under `key`, or nothing when absent.
  std::optional<std::string> GetText(std::string_view key) const;

  std::unique_ptr<KeyValueStore> store_;
};

}  // namespace carvex
