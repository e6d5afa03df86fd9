/*
 * Checks the Preferences store against real SQLite files: typed values that survive a reopen,
 * reads of the wrong type, deletion, a process killed while saving, and damaged or unopenable
 * files. Tests write through one Preferences object, let it go out of scope, then open a second on
 * the same path to see what was stored. RunSql and QueryText go to the file over their own
 * connection, to plant or inspect rows apart from the store. The fixture gives each test a
 * temporary directory of its own.
 */
#include "engine/storage/preferences.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/core/paths.h"
#include "support/log_capture.h"

namespace carvex {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are, which the damage tests need to compare files. A file
// that cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs SQL on the file directly, the way another tool (or an older build) would have left it.
void RunSql(const fs::path& path, const std::string& sql) {
  // The message is copied before sqlite3_free releases it, and the connection is closed before the
  // check on rc, because a failed ASSERT returns from this function at once.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  const std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

// Reads one column of one row through a separate connection.
std::string QueryText(const fs::path& path, const std::string& sql) {
  // The result stays "<no row>" when opening, preparing or stepping fails, so a failed query shows
  // up as a plain mismatch in the caller. Read-only mode keeps the check from creating or changing
  // the file.
  sqlite3* db = nullptr;
  std::string result = "<no row>";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
      // The text belongs to the statement, so it is copied into result before sqlite3_finalize. A
      // NULL column gives a null pointer, reported as "<null>".
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      result = text ? text : "<null>";
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return result;
}

// Looks at the directory's direct entries only, in no set order. rfind with position 0 can match
// only at the start, which makes it a prefix test.
std::vector<fs::path> FilesStartingWith(const fs::path& dir, const std::string& prefix) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
  return found;
}

class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "carvex-prefs-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern holds the real directory name after
    // the call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    path_ = (dir_ / "preferences.db").string();
  }
  void TearDown() override {
    // With an error code remove_all reports a failure without throwing, so cleanup cannot abort
    // the run.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  fs::path dir_;
  std::string path_;
};

TEST_F(PreferencesTest, ValuesOfEveryTypeSurviveReopenWithTheirOwnStorageType) {
  const std::string chinese = "全屏展示胜利";
  {
    // The inner scope closes this store, so the reads below come from the file and not from
    // memory.
    Preferences prefs(path_);
    EXPECT_TRUE(prefs.SetInt("first_start", 1));
    EXPECT_TRUE(prefs.SetInt("min", std::numeric_limits<int>::min()));
    EXPECT_TRUE(prefs.SetFloat("volume", 0.3f));
    EXPECT_TRUE(prefs.SetString("tip", chinese));
    EXPECT_TRUE(prefs.SetString("empty", ""));
    EXPECT_TRUE(prefs.SetInt("first_start", 1));  // written twice: still one key
  }
  Preferences prefs(path_);
  EXPECT_EQ(prefs.GetInt("first_start"), 1);
  EXPECT_EQ(prefs.GetInt("min"), std::numeric_limits<int>::min());
  EXPECT_EQ(prefs.GetFloat("volume"), 0.3f);
  EXPECT_EQ(prefs.GetString("tip"), chinese);
  EXPECT_TRUE(prefs.HasKey("empty"));
  // A default that differs from the stored value tells an empty string apart from a missing key.
  EXPECT_EQ(prefs.GetString("empty", "default"), "");

  // The file keeps typed values, and a float as the double of its short text (0.3, not 0.30000001).
  EXPECT_EQ(QueryText(path_, "SELECT count(*) FROM preferences"), "5");
  EXPECT_EQ(QueryText(path_, "SELECT typeof(value) FROM preferences WHERE key='first_start'"), "integer");
  EXPECT_EQ(QueryText(path_, "SELECT typeof(value) || ' ' || value FROM preferences WHERE key='volume'"),
            "real 0.3");
  EXPECT_EQ(QueryText(path_, "SELECT value FROM preferences WHERE key='tip'"), chinese);
}

TEST_F(PreferencesTest, FloatsAndStringsRoundTripExactly) {
  Preferences prefs(":memory:");
  // Includes both zeros, the smallest subnormal 1e-45, the smallest normal value, the largest
  // finite ones and both infinities. Random bit patterns fill the list up to 2000, and the fixed
  // seed makes each run use the same ones.
  std::vector<float> floats = {0.0f,    -0.0f,   0.1f,     0.3f,   1.0f,
                               -2.5f,   1e-45f,  1.17549435e-38f,  std::numeric_limits<float>::max(),
                               std::numeric_limits<float>::lowest(), std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity()};
  std::mt19937 rng(7);
  while (floats.size() < 2000) {
    const float f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
    // NaN is skipped because SetFloat refuses it.
    if (!std::isnan(f)) floats.push_back(f);
  }
  for (const float f : floats) {
    ASSERT_TRUE(prefs.SetFloat("f", f));
    const float back = prefs.GetFloat("f", 12345.f);
    // Compares bits, because -0.0 == 0.0 would hide a lost sign.
    ASSERT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(f)) << f;
  }
  // The last string is given its length of 10, so the zero byte in the middle is part of it and
  // must not cut the text short.
  for (const std::string& s : {std::string("全屏展示失败"), std::string("🔪 knife"), std::string("a'b\"c\n\td"),
                               std::string("nul\0inside", 10)}) {
    ASSERT_TRUE(prefs.SetString("s", s));
    EXPECT_EQ(prefs.GetString("s"), s);
  }
}

TEST_F(PreferencesTest, ReadingAnotherTypeGivesTheDefaultAndOneLogLine) {
  {
    Preferences prefs(path_);
    prefs.SetInt("an_int", 3);
    prefs.SetFloat("a_float", 2.5f);
    prefs.SetString("a_string", "7");
  }
  // Values another tool left in the file (the store reads the file when it opens).
  RunSql(path_, "INSERT INTO preferences VALUES ('huge', 1099511627776), ('nothing', NULL)");
  Preferences prefs(path_);

  struct Case {
    const char* key;
    std::function<bool(const Preferences&)> readsDefault;
  };
  // Each default differs from the stored value, so a silent conversion would be noticed: the
  // string 7 must not read as the integer 7, nor 2.5 as 2. The number in huge is 2 to the power
  // 40, too large for an int.
  const Case cases[] = {
      {"a_string", [](const Preferences& p) { return p.GetInt("a_string", 5) == 5; }},
      {"a_float", [](const Preferences& p) { return p.GetInt("a_float", 5) == 5; }},
      {"an_int", [](const Preferences& p) { return p.GetFloat("an_int", 1.5f) == 1.5f; }},
      {"an_int", [](const Preferences& p) { return p.GetString("an_int", "d") == "d"; }},
      {"a_float", [](const Preferences& p) { return p.GetString("a_float", "d") == "d"; }},
      {"huge", [](const Preferences& p) { return p.GetInt("huge", -1) == -1; }},
      {"nothing", [](const Preferences& p) { return p.GetInt("nothing", -1) == -1; }},
  };
  for (const Case& c : cases) {
    testing::LogCapture cap;
    EXPECT_TRUE(c.readsDefault(prefs)) << c.key;
    // A fresh capture for each case lets this demand exactly one line, which must also quote the
    // key.
    EXPECT_EQ(cap.Lines().size(), 1u) << c.key;
    EXPECT_TRUE(cap.Contains(std::string("'") + c.key + "'")) << c.key;
  }

  testing::LogCapture cap;
  EXPECT_EQ(prefs.GetInt("absent", 9), 9);
  EXPECT_EQ(prefs.GetString("absent", "x"), "x");
  EXPECT_TRUE(cap.Lines().empty()) << "an absent key is not a fault";

  EXPECT_FALSE(prefs.SetFloat("a_float", std::nanf("")));
  EXPECT_TRUE(cap.Contains("NaN"));
  EXPECT_EQ(prefs.GetFloat("a_float"), 2.5f) << "a refused set keeps the old value";
}

TEST_F(PreferencesTest, DeleteKeyAndDeleteAllAreStored) {
  {
    Preferences prefs(path_);
    prefs.SetInt("first_start", 1);
    prefs.SetInt("first_enter_menu", 1);
    prefs.SetString("keep", "yes");
    prefs.DeleteKey("first_start");
    // Deleting a key that was never set must not disturb the others.
    prefs.DeleteKey("never_set");
  }
  {
    Preferences prefs(path_);
    EXPECT_FALSE(prefs.HasKey("first_start"));
    EXPECT_TRUE(prefs.HasKey("first_enter_menu"));
    EXPECT_EQ(prefs.GetString("keep"), "yes");
    prefs.DeleteAll();
  }
  Preferences prefs(path_);
  EXPECT_FALSE(prefs.HasKey("first_enter_menu"));
  EXPECT_FALSE(prefs.HasKey("keep"));
}

TEST_F(PreferencesTest, DefaultFileLivesInTheDataDir) {
  Paths::SetDataDir((dir_ / "data").string());
  {
    Preferences prefs;
    EXPECT_EQ(prefs.Path(), (dir_ / "data" / Preferences::kFileName).string());
    prefs.SetInt("first_start", 1);
  }
  Paths::SetDataDir("");
  // Opens the file by its full path, to show that the value went into the data directory.
  EXPECT_EQ(Preferences((dir_ / "data" / Preferences::kFileName).string()).GetInt("first_start"), 1);
}

// A child process sets a counter over and over, saves, and reports each save that returned; it is
// killed with SIGKILL at an arbitrary moment, possibly inside the next save. The last reported value
// must be there when the file is reopened, and the file must not read as damaged.
TEST_F(PreferencesTest, ASaveThatReturnedSurvivesSigkill) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Each process closes the pipe end it does not use. The parent has to close its write end, or
    // its reads would never see the end of the pipe once the child is dead.
    close(fds[0]);
    Preferences prefs(path_);
    for (int i = 1;; ++i) {
      // The child leaves through _exit, with 3 for a failed save and 4 for a failed report, so it
      // never returns into the test framework it inherited by fork.
      if (!prefs.SetInt("counter", i) || !prefs.SetString("label", "第" + std::to_string(i) + "关") || !prefs.Save())
        _exit(3);
      // Sent only after Save returned, so a number in the pipe stands for a finished save.
      if (write(fds[1], &i, sizeof(i)) != static_cast<ssize_t>(sizeof(i))) _exit(4);
    }
  }
  close(fds[1]);
  int reported = 0;
  int value = 0;
  // Waits for 40 reports before the kill. The loop also ends if the child stops early, because the
  // read then returns no full int.
  while (reported < 40 && read(fds[0], &value, sizeof(value)) == static_cast<ssize_t>(sizeof(value)))
    reported = value;
  ASSERT_EQ(kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child that had already exited can still be sent a signal until it is waited for, so the
  // status decides. The loop after this drains numbers that were in the pipe at the kill; without
  // it, reported would lag behind the file.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself with status " << status;
  while (read(fds[0], &value, sizeof(value)) == static_cast<ssize_t>(sizeof(value))) reported = value;
  close(fds[0]);
  ASSERT_GE(reported, 40);

  testing::LogCapture cap;
  Preferences prefs(path_);
  const int counter = prefs.GetInt("counter");
  // If the last report was 57, the file must hold 57 or 58: save 58 may have finished just before
  // its report was sent.
  EXPECT_GE(counter, reported);
  EXPECT_LE(counter, reported + 1) << "at most the save in flight at the kill may have landed";
  EXPECT_EQ(prefs.GetString("label").rfind("第", 0), 0u);
  EXPECT_FALSE(cap.Contains("damaged"));
}

// Ways a preferences file can be found broken. Each must leave the store empty and usable, with
// one log line naming the file, and the damaged bytes kept aside for a look later.
struct DamageCase {
  const char* name;
  std::function<void(const fs::path& db)> damage;
  bool withWal;  // a stale "-wal" beside the file, which must not be replayed into the fresh one
};

// GoogleTest finds this by its name and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

// Random bytes from a fixed seed, so the file has no SQLite header and is the same on each run.
void WriteGarbage(const fs::path& db) {
  std::string bytes(8192, '\0');
  std::mt19937 rng(42);
  for (char& c : bytes) c = static_cast<char>(rng());
  WriteFile(db, bytes);
}

// An intact SQLite file whose table has the right name but other columns, so it opens without
// trouble and only the schema is wrong.
void WriteWrongSchema(const fs::path& db) {
  RunSql(db, "CREATE TABLE preferences(k INTEGER, v BLOB, extra); INSERT INTO preferences VALUES (1, x'00', 2);");
}

void WriteTornPages(const fs::path& db) {
  std::string sql = "CREATE TABLE preferences(key TEXT PRIMARY KEY, value);";
  for (int i = 0; i < 400; ++i) sql += "INSERT INTO preferences VALUES ('key" + std::to_string(i) + "', 'some text');";
  RunSql(db, sql);
  std::string bytes = ReadFile(db);
  ASSERT_GT(bytes.size(), 3u * 4096u);
  // Overwrites bytes 4096 to 12287 and leaves the first 4096 alone, so the file still starts with
  // a valid SQLite header and the damage lies further in.
  for (size_t i = 4096; i < 3 * 4096; ++i) bytes[i] = static_cast<char>(0xA5 ^ i);
  WriteFile(db, bytes);
}

class PreferencesDamageTest : public PreferencesTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(PreferencesDamageTest, DamagedFileIsMovedAsideAndTheStoreStartsEmpty) {
  GetParam().damage(path_);
  const std::string damagedBytes = ReadFile(path_);
  // SQLite looks for its log under the database name plus -wal, so a leftover there would be taken
  // for the new file's log.
  if (GetParam().withWal) WriteFile(path_ + "-wal", "stale log of the damaged file");

  {
    testing::LogCapture cap;
    Preferences prefs(path_);
    // The TornPages case did store key1, so this also shows that no old rows are carried over.
    EXPECT_FALSE(prefs.HasKey("key1"));
    EXPECT_EQ(prefs.GetInt("first_start", -1), -1);
    ASSERT_EQ(cap.Count(path_), 1) << "one line names the file";
    EXPECT_TRUE(cap.Contains("damaged"));
    EXPECT_TRUE(prefs.SetInt("first_start", 1));
  }

  const auto aside = FilesStartingWith(dir_, "preferences.db.damaged-");
  // The moved log shares the prefix, so the search skips names with -wal to find the database
  // itself.
  const auto asideDb = std::find_if(aside.begin(), aside.end(), [](const fs::path& p) {
    return p.string().find("-wal") == std::string::npos;
  });
  ASSERT_NE(asideDb, aside.end());
  EXPECT_EQ(ReadFile(*asideDb), damagedBytes);
  if (GetParam().withWal) {
    EXPECT_EQ(ReadFile(asideDb->string() + "-wal"), "stale log of the damaged file");
  }

  testing::LogCapture cap;
  Preferences reopened(path_);
  EXPECT_EQ(reopened.GetInt("first_start"), 1) << "the fresh file keeps new values";
  // The second open must be silent, which shows that the damage was dealt with once and for all.
  EXPECT_TRUE(cap.Lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Files, PreferencesDamageTest,
                         ::testing::Values(DamageCase{"GarbageBytes", WriteGarbage, false},
                                           DamageCase{"GarbageBytesWithStaleWal", WriteGarbage, true},
                                           DamageCase{"WrongSchema", WriteWrongSchema, false},
                                           DamageCase{"TornPages", WriteTornPages, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferencesTest, UnopenableFileFallsBackToMemoryWithALogLine) {
  // A plain file stands where the path needs a directory, so the database can be neither opened
  // nor created there.
  WriteFile(dir_ / "not_a_dir", "a plain file");
  const std::string path = (dir_ / "not_a_dir" / "preferences.db").string();
  testing::LogCapture cap;
  Preferences prefs(path);
  EXPECT_TRUE(cap.Contains(path));
  EXPECT_TRUE(prefs.SetInt("first_start", 1));
  EXPECT_EQ(prefs.GetInt("first_start"), 1) << "values still live for this run";
}

}  // namespace
}  // namespace carvex
