#include "engine/storage/key_value_store.h"

#include <sqlite3.h>

#include <cassert>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/paths.h"

namespace carvex {
namespace {

// Another process (a second game instance, the sqlite3 tool) may hold a lock. Opening waits a
// little for it on the caller's thread; the writer waits a little per attempt and then tries again
// later on its own, so a lock held for minutes never holds up a frame.
constexpr int kOpenBusyTimeoutMs = 50;
constexpr int kWriteBusyTimeoutMs = 50;
constexpr auto kBusyRetryDelay = std::chrono::milliseconds(100);
// A write that failed for another reason (full disk, I/O error) is tried again after this.
constexpr auto kFailureRetryDelay = std::chrono::milliseconds(1000);
// At shutdown the writer keeps trying a locked file for this long before it gives up: the lock's
// holder may keep it for minutes, and a quitting game must not hang on it.
constexpr auto kShutdownPatience = std::chrono::milliseconds(300);
// Waking a sleeping thread costs the waker a system call and tens of microseconds on a busy core, so
// a set never wakes the writer: the writer looks for changes on its own, every few milliseconds for
// a while after a commit (the sets of a win come in a burst), then every 100 ms. A flush wakes it.
constexpr auto kBusyPoll = std::chrono::milliseconds(4);
constexpr auto kLinger = std::chrono::milliseconds(250);
constexpr auto kIdlePoll = std::chrono::milliseconds(100);
constexpr const char* kMemoryPath = ":memory:";

enum class OpenStatus { Ok, Damaged, Failed, ReadOnly };

struct OpenResult {
  OpenStatus status = OpenStatus::Ok;
  std::string reason;
};

bool IsDamageCode(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

bool IsBusyCode(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

using Value = KeyValueStore::Value;

// Changes not yet committed: optionally "clear the table first", then the latest value of each key
// (nothing = remove). Applied in one transaction, a batch takes the file from one state the caller
// had to a later one, so the order of sets is kept without keeping every set.
struct Batch {
  bool clear = false;
  std::map<std::string, std::optional<Value>, std::less<>> changes;

  bool Empty() const { return !clear && changes.empty(); }
  // Puts an older batch that could not be committed back under this newer one.
  void TakeOlder(Batch&& older) {
    if (clear) return;
    clear = older.clear;
    for (auto& [key, value] : older.changes) changes.try_emplace(key, std::move(value));
  }
};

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
  bool readOnly = false;

  // The values as the caller last set them; only the caller's thread touches this.
  std::map<std::string, Value, std::less<>> values;

  // Writer statements (prepared at open, used only by the writer thread afterwards).
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* remove = nullptr;
  sqlite3_stmt* clear = nullptr;

  // Shared with the writer thread, under `mutex`.
  std::mutex mutex;
  std::condition_variable wake;      // the writer: new changes, a flush, shutdown
  std::condition_variable progress;  // flushers: an attempt ended
  Batch pending;
  std::uint64_t requested = 0;       // changes handed over so far
  std::uint64_t committed = 0;       // changes known to be in the file
  std::uint64_t failedAttempts = 0;  // attempts that ended in an error
  bool failing = false;              // the last attempt failed
  bool stop = false;
  std::thread writer;

  ~Impl() {
    StopWriter();
    Close();
  }

  void Close() {
    for (sqlite3_stmt** stmt : {&put, &remove, &clear}) {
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

  int PrepareWriter() {
    const std::string t = "\"" + table + "\"";
    int rc = SQLITE_OK;
    if (rc == SQLITE_OK) rc = Prepare("INSERT OR REPLACE INTO " + t + "(key, value) VALUES (?1, ?2)", put);
    if (rc == SQLITE_OK) rc = Prepare("DELETE FROM " + t + " WHERE key = ?1", remove);
    if (rc == SQLITE_OK) rc = Prepare("DELETE FROM " + t, clear);
    return rc;
  }

  // Reads every row into `values`.
  int LoadAll() {
    values.clear();
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, ("SELECT key, value FROM \"" + table + "\"").c_str(), -1, &stmt, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      std::string key(keyText ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
      Value value;
      switch (sqlite3_column_type(stmt, 1)) {
        case SQLITE_INTEGER: value = static_cast<std::int64_t>(sqlite3_column_int64(stmt, 1)); break;
        case SQLITE_FLOAT: value = sqlite3_column_double(stmt, 1); break;
        case SQLITE_TEXT: {
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
          value = std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, 1)));
          break;
        }
        case SQLITE_BLOB: {
          const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, 1));
          value = std::string(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(stmt, 1)));
          break;
        }
        default: break;
      }
      values.insert_or_assign(std::move(key), std::move(value));
      rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  OpenResult Fail(int rc, std::string detail = {}) {
    OpenResult result;
    result.status = IsDamageCode(rc) ? OpenStatus::Damaged : OpenStatus::Failed;
    result.reason = detail.empty() ? Error() : std::move(detail);
    Close();
    return result;
  }

  // Opens `file` for writing, checks it is an intact database with our table, switches it to
  // durable commits, loads its values and prepares the writer's statements. A file that opens but
  // cannot be written is reported as ReadOnly, and nothing is loaded from it here.
  OpenResult TryOpen(const std::string& file) {
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return Fail(rc);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kOpenBusyTimeoutMs);
    // Until the file is known to be sound, closing must not fold its "-wal" into it or delete the
    // log: if it turns out damaged, both are moved aside untouched.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    // Integrity first, before anything writes: garbage bytes fail here with "not a database",
    // broken pages with a report other than "ok". The file is small, so the check is quick.
    std::string check;
    rc = QueryText("PRAGMA quick_check", check);
    if (rc != SQLITE_OK) return Fail(rc);
    if (check != "ok") return Fail(SQLITE_CORRUPT, "integrity check: " + check);
    if (sqlite3_db_readonly(db, "main") == 1) {
      Close();
      return {OpenStatus::ReadOnly, "the file is read-only"};
    }

    Schema schema = Schema::Missing;
    std::string detail;
    rc = CheckSchema(schema, detail);
    if (rc != SQLITE_OK) return Fail(rc);
    if (schema == Schema::Wrong) return Fail(SQLITE_CORRUPT, detail);

    // Durability: WAL with synchronous=FULL syncs the log on every commit, so a flush that returned
    // survives a kill (the bytes are in the OS already) and a power loss (they are on the disk).
    // The syncs happen on the writer thread, so their cost never lands in a frame.
#ifdef __EMSCRIPTEN__
    // In the browser the file system is memory and the page copies the database file to
    // IndexedDB between frames, whole: the rollback journal stays in memory too, so the stored
    // copy is one small file that always holds whole commits (a file left in WAL mode by an
    // older build has its log folded in here).
    constexpr const char* kJournalMode = "memory";
    constexpr const char* kSynchronous = "PRAGMA synchronous=OFF";
#else
    constexpr const char* kJournalMode = "wal";
    constexpr const char* kSynchronous = "PRAGMA synchronous=FULL";
#endif
    std::string mode;
    rc = QueryText(Str("PRAGMA journal_mode=", kJournalMode), mode);
    if (rc != SQLITE_OK) return Fail(rc);
    if (mode != kJournalMode)
      Log::Info(Str("storage: ", path, " stays in journal mode ", mode, " (no ", kJournalMode,
                    " journal on this file system)"));
    rc = sqlite3_exec(db, kSynchronous, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return Fail(rc);

    if (schema == Schema::Missing) {
      const std::string create = "CREATE TABLE IF NOT EXISTS \"" + table + "\"(key TEXT PRIMARY KEY, value" +
                                 (column == ValueColumn::Text ? " TEXT)" : ")");
      rc = sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr);
      if (rc != SQLITE_OK) return Fail(rc);
    }
    rc = LoadAll();
    if (rc != SQLITE_OK) return Fail(rc);
    rc = PrepareWriter();
    if (rc != SQLITE_OK) return Fail(rc);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return {};
  }

  // Loads the values of a file that cannot be written: plainly read-only first (works when the
  // WAL's side files exist or can be made), then as an immutable file (a read-only folder that
  // holds only the database itself, as a clean exit leaves it).
  OpenResult TryLoadReadOnly() {
    OpenResult last;
    const std::string uri = "file:" + path + "?immutable=1";
    for (const auto& [name, flags] : {std::pair{path, SQLITE_OPEN_READONLY},
                                      std::pair{uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI}}) {
      int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
      if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kOpenBusyTimeoutMs);
        std::string check;
        rc = QueryText("PRAGMA quick_check", check);
        if (rc == SQLITE_OK && check != "ok") rc = SQLITE_CORRUPT;
      }
      Schema schema = Schema::Missing;
      std::string detail;
      if (rc == SQLITE_OK) rc = CheckSchema(schema, detail);
      if (rc == SQLITE_OK && schema == Schema::Wrong) rc = SQLITE_CORRUPT;
      if (rc == SQLITE_OK && schema == Schema::Matches) rc = LoadAll();
      if (rc == SQLITE_OK) {
        Close();
        return {};
      }
      last = Fail(rc);
    }
    return last;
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

  void Open() {
    if (path.empty() || path == kMemoryPath) {
      inMemory = true;
      return;
    }
    OpenResult result = TryOpen(path);
    if (result.status == OpenStatus::Damaged) {
      const std::string aside = AsideName(path);
      std::error_code ec;
      if (!MoveAside(aside, ec)) {
        Log::Error(Str("storage: database ", path, " is damaged (", result.reason, ") and could not be moved aside (",
                       ec.message(), "); keeping values in memory only"));
        inMemory = true;
        return;
      }
      Log::Warning(Str("storage: database ", path, " is damaged (", result.reason, "); moved it to ", aside,
                       " and starting empty"));
      result = TryOpen(path);
    }
    if (result.status == OpenStatus::Ok) {
      StartWriter();
      return;
    }
    // It cannot be written: a read-only or full folder, a read-only file, a lock held elsewhere.
    // The saved values still count for this run.
    // When the whole data folder cannot be written the executable has said so once already;
    // each store then tells it only to the log.
    const LogLevel level = !Paths::DataDirWritable() && Paths::InDataDir(path) ? LogLevel::Info : LogLevel::Warning;
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
      const OpenResult loaded = TryLoadReadOnly();
      if (loaded.status == OpenStatus::Ok) {
        readOnly = true;
        Log::Write(level, Str("storage: ", path, " cannot be written (", result.reason,
                              "); the saved values are loaded, but changes made in this run will not be kept"));
        return;
      }
    }
    Log::Write(level == LogLevel::Info ? level : LogLevel::Error,
               Str("storage: cannot open database ", path, " (", result.reason, "); keeping values in memory only"));
    values.clear();
    inMemory = true;
  }

  // --- the writer thread -------------------------------------------------------------------------

  void StartWriter() {
    sqlite3_busy_timeout(db, kWriteBusyTimeoutMs);
#ifndef CARVEX_NO_THREADS
    writer = std::thread([this] { WriterLoop(); });
#endif
  }

#ifdef CARVEX_NO_THREADS
  // Builds without threads (the browser, whose file system is memory and whose copy to disk is
  // the page's business) commit each change at once, on the caller, as one transaction.
  void CommitNow() {
    if (pending.Empty()) return;
    Batch batch = std::move(pending);
    pending = Batch{};
    const std::uint64_t upTo = requested;
    const int rc = Commit(batch);
    if (rc == SQLITE_OK) {
      committed = upTo;
      failing = false;
      return;
    }
    pending.TakeOlder(std::move(batch));
    ++failedAttempts;
    if (!failing)
      Log::Warning(Str("storage: cannot write to ", path, " (", Error(),
                       "); changes are kept in memory and will not be kept if the game ends before it can write"));
    failing = true;
  }
#endif

  void StopWriter() {
    if (!writer.joinable()) return;
    {
      std::lock_guard lock(mutex);
      stop = true;
    }
    wake.notify_one();
    writer.join();
  }

  bool Put(std::string_view key, Value value) {
    const auto found = values.find(key);
    if (found != values.end()) {
      found->second = value;
    } else {
      values.emplace(std::string(key), value);
    }
    Queue(key, std::move(value));
    return true;
  }

  // Hands a change to the writer.
  void Queue(std::string_view key, std::optional<Value> value) {
    if (inMemory || readOnly) return;
    std::lock_guard lock(mutex);
    pending.changes.insert_or_assign(std::string(key), std::move(value));
    ++requested;
#ifdef CARVEX_NO_THREADS
    CommitNow();
#endif
  }

  void QueueClear() {
    if (inMemory || readOnly) return;
    std::lock_guard lock(mutex);
    pending.changes.clear();
    pending.clear = true;
    ++requested;
#ifdef CARVEX_NO_THREADS
    CommitNow();
#endif
  }

  int Step(sqlite3_stmt* stmt) {
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  int BindValue(sqlite3_stmt* stmt, const Value& value) {
    switch (value.index()) {
      case 1: return sqlite3_bind_int64(stmt, 2, std::get<std::int64_t>(value));
      case 2: return sqlite3_bind_double(stmt, 2, std::get<double>(value));
      case 3: return BindText(stmt, 2, std::get<std::string>(value));
      default: return sqlite3_bind_null(stmt, 2);
    }
  }

  // One transaction for the whole batch: all of it lands or none of it.
  int Commit(const Batch& batch) {
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK && batch.clear) rc = Step(clear);
    for (auto it = batch.changes.begin(); rc == SQLITE_OK && it != batch.changes.end(); ++it) {
      sqlite3_stmt* stmt = it->second ? put : remove;
      rc = BindText(stmt, 1, it->first);
      if (rc == SQLITE_OK && it->second) rc = BindValue(stmt, *it->second);
      if (rc == SQLITE_OK) rc = Step(stmt);
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc;
  }

  void WriterLoop() {
    std::unique_lock lock(mutex);
    bool reported = false;  // the current streak of failures has been logged
    auto retryAt = std::chrono::steady_clock::time_point{};
    std::chrono::steady_clock::time_point giveUpAt{};
    for (;;) {
      if (failing && !stop) {
        // Wait for the retry time; a new change or a flush does not hurry a busy file.
        wake.wait_until(lock, retryAt, [&] { return stop; });
      } else if (pending.Empty() && !stop) {
        const auto lingerEnd = std::chrono::steady_clock::now() + kLinger;
        while (pending.Empty() && !stop)
          wake.wait_for(lock, std::chrono::steady_clock::now() < lingerEnd ? kBusyPoll : kIdlePoll);
      }
      if (pending.Empty()) {
        if (stop) break;
        continue;
      }
      if (stop && giveUpAt == std::chrono::steady_clock::time_point{})
        giveUpAt = std::chrono::steady_clock::now() + kShutdownPatience;
      Batch batch = std::move(pending);
      pending = Batch{};
      const std::uint64_t upTo = requested;
      lock.unlock();
      const int rc = Commit(batch);
      const std::string error = rc == SQLITE_OK ? std::string() : Error();
      lock.lock();
      if (rc == SQLITE_OK) {
        committed = upTo;
        if (failing && reported) Log::Info(Str("storage: ", path, " is written again"));
        failing = false;
        reported = false;
      } else {
        pending.TakeOlder(std::move(batch));
        ++failedAttempts;
        failing = true;
        const bool busy = IsBusyCode(rc);
        retryAt = std::chrono::steady_clock::now() + (busy ? kBusyRetryDelay : kFailureRetryDelay);
        if (!reported) {
          reported = true;
          Log::Warning(Str("storage: cannot write to ", path, " (", error, busy ? ": another process holds it" : "",
                           "); changes are kept in memory and will not be kept if the game ends before it can write"));
        }
        if (stop && (!busy || std::chrono::steady_clock::now() >= giveUpAt)) {
          Log::Error(Str("storage: giving up on ", path, "; the last changes were not kept"));
          pending = Batch{};
        }
      }
      progress.notify_all();
    }
  }

  bool Flush(std::chrono::milliseconds timeout) {
    if (inMemory || readOnly) return false;
#ifdef CARVEX_NO_THREADS
    (void)timeout;
    CommitNow();
    return committed >= requested;
#endif
    std::unique_lock lock(mutex);
    const std::uint64_t target = requested;
    if (committed >= target) return true;
    if (failing) return false;
    const std::uint64_t failuresBefore = failedAttempts;
    wake.notify_one();  // no need to wait for the writer's next look
    progress.wait_for(lock, timeout, [&] { return committed >= target || failedAttempts != failuresBefore; });
    return committed >= target;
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

bool KeyValueStore::Has(std::string_view key) const { return impl_->values.find(key) != impl_->values.end(); }

std::optional<KeyValueStore::Value> KeyValueStore::Get(std::string_view key) const {
  const auto found = impl_->values.find(key);
  if (found == impl_->values.end()) return std::nullopt;
  return found->second;
}


bool KeyValueStore::Put(std::string_view key, std::int64_t value) { return impl_->Put(key, value); }

bool KeyValueStore::Put(std::string_view key, double value) { return impl_->Put(key, value); }

bool KeyValueStore::Put(std::string_view key, std::string_view value) {
  return impl_->Put(key, std::string(value));
}

bool KeyValueStore::Remove(std::string_view key) {
  const auto found = impl_->values.find(key);
  if (found == impl_->values.end()) return false;
  impl_->values.erase(found);
  impl_->Queue(key, std::nullopt);
  return true;
}

bool KeyValueStore::RemoveAll() {
  impl_->values.clear();
  impl_->QueueClear();
  return true;
}

bool KeyValueStore::Flush(std::chrono::milliseconds timeout) { return impl_->Flush(timeout); }

int KeyValueStore::Count() const { return static_cast<int>(impl_->values.size()); }

std::vector<std::string> KeyValueStore::Keys() const {
  std::vector<std::string> result;
  result.reserve(impl_->values.size());
  for (const auto& [key, value] : impl_->values) result.push_back(key);
  return result;
}

const std::string& KeyValueStore::Path() const { return impl_->path; }

bool KeyValueStore::InMemory() const { return impl_->inMemory; }

bool KeyValueStore::ReadOnly() const { return impl_->readOnly; }

const char* KeyValueStore::TypeName(const Value& value) {
  switch (value.index()) {
    case 1: return "integer";
    case 2: return "real";
    case 3: return "text";
    default: return "null";
  }
}

}  // namespace carvex
