/*
 * Checks the settings store from both sides: through its own getters and setters, and by opening
 * its database file directly with SQLite. Each test gets a fresh temporary folder and a small JSON
 * helper that is installed for the whole process, then removed afterwards. Many tests close a
 * store by leaving a scope and then look at the file or open a second store on it, so what they
 * see has been through the disk. Log captures are placed to cover just the calls whose messages
 * are being counted.
 */
#include "framework/setting/setting_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "framework/setting/json_helper.h"
#include "support/log_capture.h"

namespace carvex {
namespace {

namespace fs = std::filesystem;

// A saved record shaped like the game's user record: two members, defaults from the constructor.
struct Progress {
  // These defaults are visible in the tests: a member missing from the stored text keeps its value
  // from here, and a default record is expected as level 1 with 0 coins.
  int CurrentLevel = 1;
  int CoinNum = 0;
};

// A type the helper below refuses, used to see what SetObject does when no text can be made.
struct Unregistered {
  int value = 0;
};

// Knows only `Progress`; writes members in declaration order with ordered_json, like the game's own
// helper, and reads whichever members are present.
class ProgressJsonHelper : public JsonHelper {
 public:
  std::optional<std::string> ToJson(const void* object, std::type_index type) const override {
    // The object arrives as an untyped pointer, so the type has to be checked before the cast.
    if (type != typeid(Progress)) return std::nullopt;
    const auto& progress = *static_cast<const Progress*>(object);
    // The expected texts depend on this order. Plain nlohmann::json sorts its keys and would put
    // CoinNum before CurrentLevel.
    nlohmann::ordered_json json;
    json["CurrentLevel"] = progress.CurrentLevel;
    json["CoinNum"] = progress.CoinNum;
    return json.dump();
  }
  bool ToObject(std::string_view text, void* object, std::type_index type) const override {
    if (type != typeid(Progress)) return false;
    // With exceptions switched off, broken text comes back as a discarded value, which the next
    // line turns into false.
    const auto json = nlohmann::ordered_json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return false;
    auto& progress = *static_cast<Progress*>(object);
    for (auto [name, member] : {std::pair{"CurrentLevel", &progress.CurrentLevel}, {"CoinNum", &progress.CoinNum}}) {
      const auto found = json.find(name);
      // An absent member is no error; the object keeps what its constructor gave it.
      if (found == json.end()) continue;
      // Members are written as the loop goes, so CurrentLevel may already be changed when CoinNum
      // is refused. After false the object's content means nothing.
      if (!found->is_number_integer()) return false;
      *member = found->get<int>();
    }
    return true;
  }
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stored text of one key and its storage type, read the way the sqlite3 tool would.
std::string StoredText(const std::string& path, const std::string& key) {
  sqlite3* db = nullptr;
  // Stays the result if the file cannot be opened, the table is missing or the key has no row.
  std::string result = "<absent>";
  // Read-only mode does not create a missing file, so this check cannot leave a database behind.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT typeof(value), value FROM settings WHERE key = ?1", -1, &stmt, nullptr) ==
        SQLITE_OK) {
      // SQLITE_TRANSIENT makes SQLite take its own copy of the key.
      sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(stmt) == SQLITE_ROW) {
        const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        // A value stored with another type comes back as its type name, such as "<integer>", so a
        // comparison with the expected text fails and shows why. The byte count keeps text whole
        // even if it contains a zero byte.
        result = type == "text" ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, 1)))
                                : "<" + type + ">";
      }
    }
    // The statement has to go before the connection, because sqlite3_close refuses to close while
    // one is open. Finalizing a null statement does nothing.
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return result;
}

class SettingStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "carvex-settings-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    path_ = (dir_ / "settings.db").string();
    // The helper is shared by the whole process, so TearDown removes it again and no later test
    // inherits it.
    JsonHelper::Install(std::make_shared<ProgressJsonHelper>());
  }
  void TearDown() override {
    JsonHelper::Install(nullptr);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  fs::path dir_;
  std::string path_;
};

TEST_F(SettingStoreTest, ValuesAreStoredAsPlainTextThatReadsBackAfterReopen) {
  struct Case {
    const char* key;
    std::function<void(SettingStore&)> set;
    // The exact text expected in the database, such as "0.3" for 0.3f and "1" for 1.0f.
    std::string text;
    // Must not pass by way of the default: SoundMuted is stored as false and therefore read with a
    // default of true.
    std::function<bool(const SettingStore&)> readsBack;
  };
  const std::string chinese = "全屏展示胜利";
  const Case cases[] = {
      {"Setting.MusicMuted", [](SettingStore& s) { s.SetBool("Setting.MusicMuted", true); }, "true",
       [](const SettingStore& s) { return s.GetBool("Setting.MusicMuted") == true; }},
      {"Setting.SoundMuted", [](SettingStore& s) { s.SetBool("Setting.SoundMuted", false); }, "false",
       [](const SettingStore& s) { return s.GetBool("Setting.SoundMuted", true) == false; }},
      {"Setting.QualityLevel", [](SettingStore& s) { s.SetInt("Setting.QualityLevel", 5); }, "5",
       [](const SettingStore& s) { return s.GetInt("Setting.QualityLevel") == 5; }},
      {"Game.SP", [](SettingStore& s) { s.SetInt("Game.SP", std::numeric_limits<int>::min()); }, "-2147483648",
       [](const SettingStore& s) { return s.GetInt("Game.SP") == std::numeric_limits<int>::min(); }},
      {"Setting.MusicVolume", [](SettingStore& s) { s.SetFloat("Setting.MusicVolume", 0.3f); }, "0.3",
       [](const SettingStore& s) { return s.GetFloat("Setting.MusicVolume") == 0.3f; }},
      {"Setting.SoundVolume", [](SettingStore& s) { s.SetFloat("Setting.SoundVolume", 1.0f); }, "1",
       [](const SettingStore& s) { return s.GetFloat("Setting.SoundVolume") == 1.0f; }},
      {"Game.SPTime", [](SettingStore& s) { s.SetFloat("Game.SPTime", -0.1f); }, "-0.1",
       [](const SettingStore& s) { return s.GetFloat("Game.SPTime") == -0.1f; }},
      {"Game.SPLastOffTime", [](SettingStore& s) { s.SetString("Game.SPLastOffTime", "1700000000"); }, "1700000000",
       [](const SettingStore& s) { return s.GetString("Game.SPLastOffTime") == "1700000000"; }},
      {"tip", [&](SettingStore& s) { s.SetString("tip", chinese); }, chinese,
       [&](const SettingStore& s) { return s.GetString("tip") == chinese; }},
      {"UserData", [](SettingStore& s) { s.SetObject("UserData", Progress{3, 250}); },
       R"({"CurrentLevel":3,"CoinNum":250})",
       [](const SettingStore& s) {
         const auto p = s.GetObject<Progress>("UserData");
         return p && p->CurrentLevel == 3 && p->CoinNum == 250;
       }},
  };
  {
    // No Save is called here. Leaving the scope closes the store, and the sets must be in the file
    // by then.
    SettingStore store(path_);
    for (const Case& c : cases) c.set(store);
  }
  for (const Case& c : cases) EXPECT_EQ(StoredText(path_, c.key), c.text) << c.key;
  // Starts before the store opens, so a message from opening would fail the test as well.
  testing::LogCapture cap;
  SettingStore store(path_);
  for (const Case& c : cases) EXPECT_TRUE(c.readsBack(store)) << c.key;
  EXPECT_TRUE(cap.Lines().empty());
}

TEST_F(SettingStoreTest, FloatsRoundTripThroughTheirShortestText) {
  // SQLite's name for a database held in memory, so thousands of sets touch no file.
  SettingStore store(":memory:");
  std::vector<float> floats = {0.0f,   -0.0f, 0.1f, 1e-45f, std::numeric_limits<float>::max(),
                               std::numeric_limits<float>::lowest(), std::numeric_limits<float>::infinity()};
  // The fixed seed gives the same floats on each run, so a failure can be repeated.
  std::mt19937 rng(11);
  while (floats.size() < 2000) {
    // Random bit patterns reach very small and very large exponents that a uniform range would
    // hardly touch. NaNs are dropped and drawn again.
    const float f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
    if (!std::isnan(f)) floats.push_back(f);
  }
  for (const float f : floats) {
    ASSERT_TRUE(store.SetFloat("f", f));
    // Comparing bits tells -0.0 from 0.0, which == treats as equal. The default of 123 exposes a
    // value that was not read back.
    ASSERT_EQ(std::bit_cast<std::uint32_t>(store.GetFloat("f", 123.f)), std::bit_cast<std::uint32_t>(f)) << f;
  }
}

TEST_F(SettingStoreTest, TextOfAnotherTypeGivesTheDefaultAndALogLineNamingTheKey) {
  SettingStore store(path_);
  struct Case {
    // Planted with SetString, which takes any text. Among the cases, 99999999999 is beyond an int,
    // 1e60 is beyond a float, and " 5" fails for its leading space.
    const char* stored;
    std::function<bool(const SettingStore&)> readsDefault;
  };
  const Case cases[] = {
      {"1", [](const SettingStore& s) { return s.GetBool("k", false) == false; }},
      {"True", [](const SettingStore& s) { return s.GetBool("k", false) == false; }},
      {"true", [](const SettingStore& s) { return s.GetInt("k", 7) == 7; }},
      {"0.5", [](const SettingStore& s) { return s.GetInt("k", 7) == 7; }},
      {"99999999999", [](const SettingStore& s) { return s.GetInt("k", 7) == 7; }},
      {" 5", [](const SettingStore& s) { return s.GetInt("k", 7) == 7; }},
      {"", [](const SettingStore& s) { return s.GetFloat("k", 0.3f) == 0.3f; }},
      {"0.5 dB", [](const SettingStore& s) { return s.GetFloat("k", 0.3f) == 0.3f; }},
      {"1e60", [](const SettingStore& s) { return s.GetFloat("k", 0.3f) == 0.3f; }},
      {"{\"CurrentLevel\":3}", [](const SettingStore& s) { return s.GetFloat("k", 0.3f) == 0.3f; }},
  };
  for (const Case& c : cases) {
    store.SetString("k", c.stored);
    // Created after the set, so the one line counted comes from the read.
    testing::LogCapture cap;
    EXPECT_TRUE(c.readsDefault(store)) << '"' << c.stored << '"';
    EXPECT_EQ(cap.Count("'k'"), 1) << '"' << c.stored << '"';
  }
  store.SetString("k", "3");
  EXPECT_EQ(store.GetFloat("k"), 3.0f) << "a whole number is a float too";

  testing::LogCapture cap;
  EXPECT_EQ(store.GetInt("absent", 4), 4);
  EXPECT_EQ(store.GetString("absent", "x"), "x");
  EXPECT_TRUE(cap.Lines().empty()) << "an absent key is not a fault";
}

TEST_F(SettingStoreTest, ObjectsThatCannotBeReadOrWrittenAreReportedNotStored) {
  SettingStore store(path_);
  {
    testing::LogCapture cap;
    EXPECT_FALSE(store.GetObject<Progress>("UserData")) << "never set";
    // Empty text counts as no object and stays quiet, whereas GetFloat on empty text logs a line.
    store.SetString("UserData", "");
    EXPECT_FALSE(store.GetObject<Progress>("UserData")) << "an empty text is no object";
    EXPECT_TRUE(cap.Lines().empty());
  }
  {
    // Extra is unknown to the helper and is ignored; CoinNum is left out on purpose.
    store.SetString("UserData", R"({"CurrentLevel":4,"Extra":true})");
    const auto partial = store.GetObject<Progress>("UserData");
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->CurrentLevel, 4);
    EXPECT_EQ(partial->CoinNum, 0) << "a missing member keeps the constructor's value";
  }
  {
    testing::LogCapture cap;
    store.SetString("UserData", R"({"CurrentLevel":)");
    EXPECT_FALSE(store.GetObject<Progress>("UserData"));
    EXPECT_EQ(cap.Count("'UserData'"), 1);
  }
  {
    testing::LogCapture cap;
    EXPECT_FALSE(store.SetObject("Odd", Unregistered{}));
    // The refused object must not leave a key behind, not even an empty one.
    EXPECT_FALSE(store.Has("Odd"));
    EXPECT_EQ(cap.Count("Unregistered"), 1);
  }
  {
    JsonHelper::Install(nullptr);
    testing::LogCapture cap;
    EXPECT_FALSE(store.SetObject("PlayerSkinData", Progress{}));
    // The text is valid, so the read below can fail only for want of a helper. SetString itself
    // needs none.
    store.SetString("UserData", R"({"CurrentLevel":2})");
    EXPECT_FALSE(store.GetObject<Progress>("UserData"));
    // One line from the SetObject and one from the GetObject.
    EXPECT_EQ(cap.Count("no JSON helper"), 2);
    EXPECT_FALSE(store.Has("PlayerSkinData"));
  }
}

TEST_F(SettingStoreTest, KeysCountRemoveAndRemoveAll) {
  SettingStore store(path_);
  store.SetBool("Setting.MusicMuted", false);
  store.SetFloat("Setting.MusicVolume", 0.3f);
  store.SetObject("UserData", Progress{});
  store.SetInt("Setting.QualityLevel", 5);
  store.SetInt("Setting.QualityLevel", 4);
  // Five sets but four keys, since the second QualityLevel replaces the first.
  EXPECT_EQ(store.Count(), 4);
  // The keys come back sorted, not in the order they were set: UserData was set before
  // QualityLevel but is listed last.
  EXPECT_EQ(store.Keys(),
            (std::vector<std::string>{"Setting.MusicMuted", "Setting.MusicVolume", "Setting.QualityLevel", "UserData"}));
  EXPECT_TRUE(store.Remove("Setting.MusicVolume"));
  EXPECT_FALSE(store.Remove("Setting.MusicVolume"));
  EXPECT_FALSE(store.Has("Setting.MusicVolume"));
  // Puts the remaining values on disk first, so the empty store at the end shows that clearing was
  // written and not that nothing ever was.
  EXPECT_TRUE(store.Save());
  store.RemoveAll();
  EXPECT_EQ(store.Count(), 0);
  EXPECT_TRUE(store.Save());
  EXPECT_EQ(SettingStore(path_).Count(), 0) << "clearing is stored too";
}

// A record whose save returned must be on disk when the process is killed right after.
TEST_F(SettingStoreTest, ARecordSavedJustBeforeSigkillIsThereOnReopen) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    // Opened after the fork, because a SQLite connection must not be carried from one process into
    // another.
    SettingStore store(path_);
    for (int coins = 1;; ++coins) {
      // Coins rise by one per save, and the number goes into the pipe only once Save has returned,
      // so a number the parent reads stands for a finished save. _exit keeps the child from
      // running the rest of the test program.
      if (!store.SetObject("UserData", Progress{3, coins}) || !store.Save()) _exit(3);
      if (write(fds[1], &coins, sizeof(coins)) != static_cast<ssize_t>(sizeof(coins))) _exit(4);
    }
  }
  // Without this the parent would hold a write end itself, and the last read loop would wait
  // forever instead of seeing the end of the pipe.
  close(fds[1]);
  int reported = 0;
  int value = 0;
  // Waits for 40 confirmed saves so that the kill lands in the middle of steady saving.
  while (reported < 40 && read(fds[0], &value, sizeof(value)) == static_cast<ssize_t>(sizeof(value)))
    reported = value;
  ASSERT_EQ(kill(child, SIGKILL), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Exit codes 3 and 4 mean that a save or a pipe write failed before the kill, which would make
  // the rest of the test meaningless.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself with status " << status;
  while (read(fds[0], &value, sizeof(value)) == static_cast<ssize_t>(sizeof(value))) reported = value;
  close(fds[0]);
  ASSERT_GE(reported, 40);

  testing::LogCapture cap;
  const auto record = SettingStore(path_).GetObject<Progress>("UserData");
  ASSERT_TRUE(record);
  // If the last number read is 57, the file may hold 57, or 58 when the kill fell between that
  // save and its report.
  EXPECT_GE(record->CoinNum, reported);
  EXPECT_LE(record->CoinNum, reported + 1) << "at most the save in flight at the kill may have landed";
  EXPECT_TRUE(cap.Lines().empty());
}

TEST_F(SettingStoreTest, GarbageFileIsMovedAsideAndTheStoreStartsWithDefaults) {
  const std::string garbage = "PK\x03\x04 this was never a settings database " + std::string(5000, '\x7f');
  {
    std::ofstream out(path_, std::ios::binary);
    out << garbage;
  }
  {
    testing::LogCapture cap;
    SettingStore store(path_);
    EXPECT_EQ(store.Count(), 0);
    EXPECT_EQ(store.GetFloat("Setting.MusicVolume", 0.3f), 0.3f);
    EXPECT_EQ(cap.Count(path_), 1);
    // The store must be usable after the move; the new file is read back further down.
    store.SetObject("UserData", Progress{});
  }
  std::vector<fs::path> aside;
  for (const auto& entry : fs::directory_iterator(dir_))
    if (entry.path().filename().string().rfind("settings.db.damaged-", 0) == 0) aside.push_back(entry.path());
  ASSERT_EQ(aside.size(), 1u);
  // The old file is kept byte for byte, not just renamed and emptied.
  EXPECT_EQ(ReadFile(aside.front()), garbage);
  EXPECT_EQ(StoredText(path_, "UserData"), R"({"CurrentLevel":1,"CoinNum":0})");
}

TEST_F(SettingStoreTest, TableLayoutIsTheDocumentedOne) {
  // The temporary store is gone at the end of this statement, so the file is closed before it is
  // opened below.
  SettingStore(path_).SetInt("Setting.QualityLevel", 5);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  // SQLite keeps the text of the CREATE statement here. It is compared letter by letter, so even a
  // change in spacing fails the test.
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE name = 'settings'", -1, &stmt, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
               "CREATE TABLE \"settings\"(key TEXT PRIMARY KEY, value TEXT)");
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

}  // namespace
}  // namespace carvex
