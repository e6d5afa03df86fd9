#pragma once
// One SQLite file holding one key/value table. Every write is its own committed transaction, so a
// value whose write returned survives a kill, a crash or a power loss. A damaged file is moved aside
// and the store starts empty; a file that cannot be opened at all leaves the store in memory.
// The stored preferences and the framework's settings store are both built on it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace carvex {

/// What the value column of the table keeps.
enum class ValueColumn {
  Text,   ///< `value TEXT`: every value is stored as text (readable with the sqlite3 tool as is).
  Typed,  ///< `value` with no declared type: each value keeps its own type (integer, real, text).
};

/// A SQLite key/value table, committed on every write. Use it from one thread.
class KeyValueStore {
 public:
  /// A stored value: null (only written by other tools), integer, real or text (blobs read as text).
  using Value = std::variant<std::monostate, std::int64_t, double, std::string>;

  /// Opens or creates `path` with table `table(key TEXT PRIMARY KEY, value ...)`. `table` is a plain
  /// identifier ([A-Za-z_][A-Za-z0-9_]*). ":memory:" or an empty path keeps the store in memory.
  KeyValueStore(std::string path, std::string table, ValueColumn column);
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  /// True when a value is stored under `key`.
  bool Has(std::string_view key) const;
  /// The value under `key`, or nothing when the key is absent or cannot be read (logged).
  std::optional<Value> Get(std::string_view key) const;
  /// Stores `value` under `key` and commits. False (logged) when it could not be written.
  bool Put(std::string_view key, std::int64_t value);
  bool Put(std::string_view key, double value);
  bool Put(std::string_view key, std::string_view value);
  /// Removes `key`; true when it was there.
  bool Remove(std::string_view key);
  /// Removes every key. False (logged) when the table could not be cleared.
  bool RemoveAll();
  /// Number of stored keys.
  int Count() const;
  /// Every stored key, in byte order.
  std::vector<std::string> Keys() const;

  /// The database file this store was asked to open.
  const std::string& Path() const;
  /// True when the store lives only in memory (asked for, or the file could not be opened).
  bool InMemory() const;

  /// Storage class names used in log lines: "null", "integer", "real", "text".
  static const char* TypeName(const Value& value);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace carvex
