#include "engine/storage/key_value_store.h"

#include <sqlite3.h>

#include <cassert>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "engine/core/log.h"

namespace carvex {
namespace {

// Another process (a second game instance, the sqlite3 tool) may hold a lock for a moment.
constexpr int kBusyTimeoutMs = 2000;
constexpr const char* kMemoryPath = ":memory:";

enum class OpenStatus { Ok, Damaged, Failed };

struct OpenResult {
  OpenStatus status = OpenStatus::Ok;
  std::string reason;
};

bool IsDamageCode(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

bool IsPlainIdentifier(std::string_view name) {
  if (name.empty()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !(digit && i > 0)) return false;
  }
  return true;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Binds a string view as text; an empty view may carry a null pointer, which SQLite would bind as
// NULL instead of "".
int BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  return sqlite3_bind_text(stmt, index, text.data() ? text.data() : "", static_cast<int>(text.size()),
                           SQLITE_STATIC);
}

// Resets a cached statement when the call that used it ends, whatever path it leaves by.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~StatementUse() {
    if (!stmt_) return;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

 private:
  sqlite3_stmt* stmt_;
};

std::string LocalTimestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof(text), "%Y%m%d-%H%M%S", &parts);
  return text;
}

// "<path>.damaged-<timestamp>", with "-2", "-3"... when an earlier file of that second exists.
std::string AsideName(const std::string& path) {
  const std::string base = path + ".damaged-" + LocalTimestamp();
  std::string candidate = base;
  std::error_code ec;
  for (int n = 2; std::filesystem::exists(candidate, ec); ++n) candidate = base + "-" + std::to_string(n);
  return candidate;
}

}  // namespace

struct KeyValueStore::Impl {
  std::string path;
  std::string table;
  ValueColumn column = ValueColumn::Text;
  sqlite3* db = nullptr;
  bool inMemory = false;

  sqlite3_stmt* get = nullptr;
  sqlite3_stmt* has = nullptr;
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* remove = nullptr;
  sqlite3_stmt* clear = nullptr;
  sqlite3_stmt* count = nullptr;
  sqlite3_stmt* keys = nullptr;

  ~Impl() { Close(); }

  void Close() {
    for (sqlite3_stmt** stmt : {&get, &has, &put, &remove, &clear, &count, &keys}) {
      sqlite3_finalize(*stmt);
      *stmt = nullptr;
    }
    sqlite3_close_v2(db);
    db = nullptr;
  }

  std::string Error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

  // Runs a statement that returns at most one text row (pragmas); `out` gets its first column.
  int QueryText(const std::string& sql, std::string& out) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(stmt);
      if (rc == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        out = text ? text : "";
        rc = SQLITE_OK;
      } else if (rc == SQLITE_DONE) {
        out.clear();
        rc = SQLITE_OK;
      }
    }
    sqlite3_finalize(stmt);
    return rc;
  }

  enum class Schema { Missing, Matches, Wrong };

  // The table must be exactly (key TEXT PRIMARY KEY, value <column type>).
  int CheckSchema(Schema& schema, std::string& detail) {
    sqlite3_stmt* stmt = nullptr;
    const std::string sql = "PRAGMA table_info(\"" + table + "\")";
    int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
    int columns = 0;
    bool keyOk = false;
    bool valueOk = false;
    const std::string_view wantedValueType = column == ValueColumn::Text ? "TEXT" : "";
    if (rc == SQLITE_OK) rc = SQLITE_ROW;
    while (rc == SQLITE_ROW && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      ++columns;
      const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
      const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
      const std::string_view nameView = name ? name : "";
      const std::string_view typeView = type ? type : "";
      const int pk = sqlite3_column_int(stmt, 5);
      if (nameView == "key") keyOk = EqualsIgnoreCase(typeView, "TEXT") && pk == 1;
      if (nameView == "value") valueOk = EqualsIgnoreCase(typeView, wantedValueType) && pk == 0;
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return rc;
    if (columns == 0) {
      schema = Schema::Missing;
    } else if (columns == 2 && keyOk && valueOk) {
      schema = Schema::Matches;
    } else {
      schema = Schema::Wrong;
      detail = Str("table ", table, " has an unexpected layout");
    }
    return SQLITE_OK;
  }

  int Prepare(const std::string& sql, sqlite3_stmt*& stmt) {
    return sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
  }

  int PrepareAll() {
    const std::string t = "\"" + table + "\"";
    int rc = SQLITE_OK;
    if (rc == SQLITE_OK) rc = Prepare("SELECT value FROM " + t + " WHERE key = ?1", get);
    if (rc == SQLITE_OK) rc = Prepare("SELECT 1 FROM " + t + " WHERE key = ?1", has);
    if (rc == SQLITE_OK) rc = Prepare("INSERT OR REPLACE INTO " + t + "(key, value) VALUES (?1, ?2)", put);
    if (rc == SQLITE_OK) rc = Prepare("DELETE FROM " + t + " WHERE key = ?1", remove);
    if (rc == SQLITE_OK) rc = Prepare("DELETE FROM " + t, clear);
    if (rc == SQLITE_OK) rc = Prepare("SELECT count(*) FROM " + t, count);
    if (rc == SQLITE_OK) rc = Prepare("SELECT key FROM " + t + " ORDER BY key", keys);
    return rc;
  }

  OpenResult Fail(int rc, std::string detail = {}) {
    OpenResult result;
    result.status = IsDamageCode(rc) ? OpenStatus::Damaged : OpenStatus::Failed;
    result.reason = detail.empty() ? Error() : std::move(detail);
    Close();
    return result;
  }

  // Opens `file`, checks it is an intact database with our table, then switches it to durable
  // commits and prepares the statements.
  OpenResult TryOpen(const std::string& file) {
    const bool memory = file == kMemoryPath;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return Fail(rc);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Until the file is known to be sound, closing must not fold its "-wal" into it or delete the
    // log: if it turns out damaged, both are moved aside untouched.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    // Integrity first, before anything writes: garbage bytes fail here with "not a database",
    // broken pages with a report other than "ok". The file is small, so the check is quick.
    std::string check;
    rc = QueryText("PRAGMA quick_check", check);
    if (rc != SQLITE_OK) return Fail(rc);
    if (check != "ok") return Fail(SQLITE_CORRUPT, "integrity check: " + check);

    Schema schema = Schema::Missing;
    std::string detail;
    rc = CheckSchema(schema, detail);
    if (rc != SQLITE_OK) return Fail(rc);
    if (schema == Schema::Wrong) return Fail(SQLITE_CORRUPT, detail);

    if (!memory) {
      // Durability: WAL with synchronous=FULL syncs the log on every commit, so a set that returned
      // survives a kill (the bytes are in the OS already) and a power loss (they are on the disk).
      // NORMAL would only survive the kill; one sync per set is cheap for a handful of sets.
      std::string mode;
      rc = QueryText("PRAGMA journal_mode=WAL", mode);
      if (rc != SQLITE_OK) return Fail(rc);
      if (mode != "wal")
        Log::Info(Str("storage: ", path, " stays in journal mode ", mode, " (no WAL on this file system)"));
      rc = sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
      if (rc != SQLITE_OK) return Fail(rc);
    }

    if (schema == Schema::Missing) {
      const std::string create = "CREATE TABLE IF NOT EXISTS \"" + table + "\"(key TEXT PRIMARY KEY, value" +
                                 (column == ValueColumn::Text ? " TEXT)" : ")");
      rc = sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr);
      if (rc != SQLITE_OK) return Fail(rc);
    }
    rc = PrepareAll();
    if (rc != SQLITE_OK) return Fail(rc);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    inMemory = memory;
    return {};
  }

  // Moves the damaged file and its side files out of the way. A leftover "-wal" or "-journal"
  // would otherwise be replayed into the fresh database.
  bool MoveAside(const std::string& aside, std::error_code& ec) {
    std::filesystem::rename(path, aside, ec);
    if (ec) return false;
    for (const char* side : {"-wal", "-journal"}) {
      std::error_code sideEc;
      if (std::filesystem::exists(path + side, sideEc)) std::filesystem::rename(path + side, aside + side, sideEc);
    }
    std::error_code shmEc;
    std::filesystem::remove(path + "-shm", shmEc);
    return true;
  }

  void OpenInMemory() {
    const OpenResult result = TryOpen(kMemoryPath);
    if (result.status != OpenStatus::Ok)
      Log::Error(Str("storage: cannot open an in-memory store for ", path, ": ", result.reason));
  }

  void Open() {
    if (path.empty() || path == kMemoryPath) {
      OpenInMemory();
      return;
    }
    OpenResult result = TryOpen(path);
    if (result.status == OpenStatus::Damaged) {
      const std::string aside = AsideName(path);
      std::error_code ec;
      if (!MoveAside(aside, ec)) {
        Log::Error(Str("storage: database ", path, " is damaged (", result.reason, ") and could not be moved aside (",
                       ec.message(), "); keeping values in memory only"));
        OpenInMemory();
        return;
      }
      Log::Warning(Str("storage: database ", path, " is damaged (", result.reason, "); moved it to ", aside,
                       " and starting empty"));
      result = TryOpen(path);
    }
    if (result.status != OpenStatus::Ok) {
      Log::Error(Str("storage: cannot open database ", path, " (", result.reason, "); keeping values in memory only"));
      OpenInMemory();
    }
  }

  bool Write(std::string_view key, sqlite3_stmt* stmt, int bindRc) {
    if (!stmt) return false;
    StatementUse use(stmt);
    int rc = bindRc;
    if (rc == SQLITE_OK) rc = BindText(stmt, 1, key);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) {
      Log::Error(Str("storage: cannot write '", key, "' to ", path, ": ", Error()));
      return false;
    }
    return true;
  }
};

KeyValueStore::KeyValueStore(std::string path, std::string table, ValueColumn column)
    : impl_(std::make_unique<Impl>()) {
  assert(IsPlainIdentifier(table) && "table names are identifiers written in code");
  if (!IsPlainIdentifier(table)) {
    Log::Error(Str("storage: table name '", table, "' is not a plain identifier; using 'store'"));
    table = "store";
  }
  impl_->path = std::move(path);
  impl_->table = std::move(table);
  impl_->column = column;
  impl_->Open();
}

KeyValueStore::~KeyValueStore() = default;

bool KeyValueStore::Has(std::string_view key) const {
  sqlite3_stmt* stmt = impl_->has;
  if (!stmt) return false;
  StatementUse use(stmt);
  if (BindText(stmt, 1, key) != SQLITE_OK) return false;
  const int rc = sqlite3_step(stmt);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE)
    Log::Error(Str("storage: cannot look up '", key, "' in ", impl_->path, ": ", impl_->Error()));
  return rc == SQLITE_ROW;
}

std::optional<KeyValueStore::Value> KeyValueStore::Get(std::string_view key) const {
  sqlite3_stmt* stmt = impl_->get;
  if (!stmt) return std::nullopt;
  StatementUse use(stmt);
  if (BindText(stmt, 1, key) != SQLITE_OK) return std::nullopt;
  const int rc = sqlite3_step(stmt);
  if (rc == SQLITE_DONE) return std::nullopt;
  if (rc != SQLITE_ROW) {
    Log::Error(Str("storage: cannot read '", key, "' from ", impl_->path, ": ", impl_->Error()));
    return std::nullopt;
  }
  switch (sqlite3_column_type(stmt, 0)) {
    case SQLITE_INTEGER: return Value(static_cast<std::int64_t>(sqlite3_column_int64(stmt, 0)));
    case SQLITE_FLOAT: return Value(sqlite3_column_double(stmt, 0));
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      return Value(std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, 0))));
    }
    case SQLITE_BLOB: {
      const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, 0));
      return Value(std::string(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(stmt, 0))));
    }
    default: return Value(std::monostate{});
  }
}

bool KeyValueStore::Put(std::string_view key, std::int64_t value) {
  sqlite3_stmt* stmt = impl_->put;
  return impl_->Write(key, stmt, stmt ? sqlite3_bind_int64(stmt, 2, value) : SQLITE_MISUSE);
}

bool KeyValueStore::Put(std::string_view key, double value) {
  sqlite3_stmt* stmt = impl_->put;
  return impl_->Write(key, stmt, stmt ? sqlite3_bind_double(stmt, 2, value) : SQLITE_MISUSE);
}

bool KeyValueStore::Put(std::string_view key, std::string_view value) {
  sqlite3_stmt* stmt = impl_->put;
  return impl_->Write(key, stmt, stmt ? BindText(stmt, 2, value) : SQLITE_MISUSE);
}

bool KeyValueStore::Remove(std::string_view key) {
  sqlite3_stmt* stmt = impl_->remove;
  if (!impl_->Write(key, stmt, SQLITE_OK)) return false;
  return sqlite3_changes(impl_->db) > 0;
}

bool KeyValueStore::RemoveAll() {
  sqlite3_stmt* stmt = impl_->clear;
  if (!stmt) return false;
  StatementUse use(stmt);
  if (sqlite3_step(stmt) != SQLITE_DONE) {
    Log::Error(Str("storage: cannot clear ", impl_->path, ": ", impl_->Error()));
    return false;
  }
  return true;
}

int KeyValueStore::Count() const {
  sqlite3_stmt* stmt = impl_->count;
  if (!stmt) return 0;
  StatementUse use(stmt);
  if (sqlite3_step(stmt) != SQLITE_ROW) {
    Log::Error(Str("storage: cannot count keys of ", impl_->path, ": ", impl_->Error()));
    return 0;
  }
  return sqlite3_column_int(stmt, 0);
}

std::vector<std::string> KeyValueStore::Keys() const {
  std::vector<std::string> result;
  sqlite3_stmt* stmt = impl_->keys;
  if (!stmt) return result;
  StatementUse use(stmt);
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    result.emplace_back(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
  }
  if (rc != SQLITE_DONE) Log::Error(Str("storage: cannot list keys of ", impl_->path, ": ", impl_->Error()));
  return result;
}

const std::string& KeyValueStore::Path() const { return impl_->path; }

bool KeyValueStore::InMemory() const { return impl_->inMemory; }

const char* KeyValueStore::TypeName(const Value& value) {
  switch (value.index()) {
    case 1: return "integer";
    case 2: return "real";
    case 3: return "text";
    default: return "null";
  }
}

}  // namespace carvex
