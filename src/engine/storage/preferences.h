#pragma once
// The engine's stored preferences: small typed values (int, float, string) kept across runs in one
// SQLite file in the data folder. A set is readable at once and committed by the store's writer
// thread soon after; `Save` waits until every set so far is in the file. Reading a key stored as
// another type gives the default and logs one line. Use from the main thread.

#include <memory>
#include <string>
#include <string_view>

namespace carvex {

class KeyValueStore;

class Preferences {
 public:
  /// File name of the preferences database inside the data folder.
  static constexpr const char* kFileName = "preferences.db";

  /// Opens `kFileName` in `Paths::DataDir()`.
  Preferences();
  /// Opens (or creates) the database at `path`; ":memory:" keeps the values for this run only.
  explicit Preferences(std::string path);
  ~Preferences();
  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;

  /// True when a value of any type is stored under `key`.
  bool HasKey(std::string_view key) const;

  /// The int under `key`, or `defaultValue` when absent or stored as another type.
  int GetInt(std::string_view key, int defaultValue = 0) const;
  /// Stores an int.
  bool SetInt(std::string_view key, int value);

  /// The float under `key`, or `defaultValue` when absent or stored as another type.
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  /// Stores a float. NaN is refused (logged), as SQLite cannot keep it.
  bool SetFloat(std::string_view key, float value);

  /// The string (UTF-8) under `key`, or `defaultValue` when absent or stored as another type.
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  /// Stores a UTF-8 string.
  bool SetString(std::string_view key, std::string_view value);

  /// Removes `key` and its value; nothing happens when it is absent.
  void DeleteKey(std::string_view key);
  /// Removes every stored preference.
  void DeleteAll();

  /// Waits until every set so far is committed to the file; true when it is (false at once when
  /// the file cannot be written now).
  bool Save();

  /// The database file in use.
  const std::string& Path() const;

 private:
  std::unique_ptr<KeyValueStore> store_;
};

}  // namespace carvex
