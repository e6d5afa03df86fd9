#pragma once
// One SQLite file holding one key/value table, read once at open and kept in memory. Reads are
// answered from memory, so they see the latest set at once. Changes are handed to a writer thread
// that commits them in order, each batch one transaction, so the caller never waits on a disk sync;
// `Flush` waits until everything set so far is committed, and a value a flush returned true for
// survives a kill, a crash or a power loss. No record is ever torn: the file always holds the values
// of some moment, never part of a change. A damaged file is moved aside and the store starts empty.
// A file that cannot be written (read-only or full folder, locked by another process) still gives
// its saved values; the store says once that changes will not be kept while it cannot write.
// A file that cannot be opened at all leaves the store in memory.
// The stored preferences and the framework's settings store are both built on it.

#include <chrono>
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

/// A SQLite key/value table with its writes on a writer thread. Use it from one thread (the writer
/// thread is its own business).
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
  /// How long `Flush` waits by default.
  static constexpr std::chrono::milliseconds kFlushTimeout{2000};

  /// Stores `value` under `key`: readable at once, committed soon after by the writer thread.
  /// Always true: the value is kept for this run; `Flush` tells whether it reached the file.
  bool Put(std::string_view key, std::int64_t value);
  bool Put(std::string_view key, double value);
  bool Put(std::string_view key, std::string_view value);
  /// Removes `key`; true when it was there.
  bool Remove(std::string_view key);
  /// Removes every key.
  bool RemoveAll();
  /// Waits until every change made so far is committed to the file, at most `timeout`. True when
  /// it is. Returns false at once, without waiting, when the store lives only in memory, when the
  /// file is read-only, or when the writer is failing already (full disk, a lock held by another
  /// process): the changes stay queued and are written as soon as the file takes them.
  bool Flush(std::chrono::milliseconds timeout = kFlushTimeout);
  /// Number of stored keys.
  int Count() const;
  /// Every stored key, in byte order.
  std::vector<std::string> Keys() const;

  /// The database file this store was asked to open.
  const std::string& Path() const;
  /// True when the store lives only in memory (asked for, or the file could not be opened).
  bool InMemory() const;
  /// True when the saved values were loaded from a file that cannot be written.
  bool ReadOnly() const;

  /// Storage class names used in log lines: "null", "integer", "real", "text".
  static const char* TypeName(const Value& value);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace carvex
