// The settings store under the things a phone does to a game's data: the process killed at any
// moment, a data folder that cannot be written (read-only or full), another process holding the
// database's lock. The saved progress must always load, nothing a save returned from may be lost,
// no record may be torn, and the game's frames must never wait for the disk.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>

#include "framework/setting/setting_store.h"
#include "support/log_capture.h"

namespace carvex {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string Record(int level) {
  return nlohmann::json{{"CurrentLevel", level}, {"CoinNum", 5 * level}}.dump();
}

// Runs `body` in a child process and returns what it reports (empty = every check passed). The
// child can lose privileges or file size limits without touching the test process.
std::string InChild(const std::function<std::string()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  const pid_t child = fork();
  if (child < 0) return "fork failed";
  if (child == 0) {
    close(fds[0]);
    const std::string report = body();
    const ssize_t written = write(fds[1], report.data(), report.size());
    _exit(written == static_cast<ssize_t>(report.size()) ? 0 : 5);
  }
  close(fds[1]);
  std::string report;
  char buffer[512];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof(buffer))) > 0) report.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) report += " (the child ended with status " + std::to_string(status) + ")";
  return report;
}

// Files in a folder without write permission are still writable for root, so a root test process
// runs the read-only checks as "nobody".
bool DropRoot() {
  if (geteuid() != 0) return true;
  return setgid(65534) == 0 && setuid(65534) == 0;
}

class SettingStoreDurabilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "carvex-durable-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    chmod(dir_.c_str(), 0755);
    path_ = (dir_ / "settings.db").string();
  }
  void TearDown() override {
    chmod(dir_.c_str(), 0755);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Saved progress of an earlier run, level 7 with its coins.
  void SaveEarlierRun() {
    SettingStore store(path_);
    store.SetString("UserData", Record(7));
    store.SetInt("Setting.QualityLevel", 5);
    ASSERT_TRUE(store.Save());
  }

  fs::path dir_;
  std::string path_;
};

// A data folder that cannot be written, as a clean exit leaves it (the database alone) and as a
// kill leaves it (its write-ahead log beside it, holding the newest values).
TEST_F(SettingStoreDurabilityTest, AReadOnlyFolderStillLoadsTheSavedProgressAndSaysOnceItWillNotBeKept) {
  for (const bool afterKill : {false, true}) {
    SCOPED_TRACE(afterKill ? "after a kill" : "after a clean exit");
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    SaveEarlierRun();
    if (afterKill) {
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        SettingStore store(path_);
        store.SetString("UserData", Record(8));
        if (!store.Save()) _exit(3);
        kill(getpid(), SIGKILL);
      }
      int status = 0;
      waitpid(child, &status, 0);
      ASSERT_TRUE(WIFSIGNALED(status));
      ASSERT_TRUE(fs::exists(path_ + "-wal"));
    }
    const int expectedLevel = afterKill ? 8 : 7;
    ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);

    const std::string report = InChild([&]() -> std::string {
      if (!DropRoot()) return "cannot drop root";
      testing::LogCapture cap;
      SettingStore store(path_);
      if (store.GetString("UserData") != Record(expectedLevel)) return "progress not loaded: " + store.GetString("UserData");
      if (store.GetInt("Setting.QualityLevel") != 5) return "quality not loaded";
      if (cap.Count("will not be kept") != 1 || cap.Count(path_) != 1) return "expected one line saying so";
      for (int level = 9; level < 40; ++level) {
        store.SetString("UserData", Record(level));
        if (store.Save()) return "a save reported success in a read-only folder";
      }
      if (store.GetString("UserData") != Record(39)) return "the run's own values were not kept in memory";
      if (cap.Lines().size() != 1) return "more log lines: " + cap.Lines().back().text;
      return {};
    });
    EXPECT_EQ(report, "");
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    EXPECT_EQ(SettingStore(path_).GetString("UserData"), Record(expectedLevel)) << "the file is untouched";
  }
}

// A full disk, made with a file size limit once the store is open: the commits fail, the store
// says so once, keeps the run's values, and writes them as soon as there is room again. The file
// keeps the last values that fitted, never part of a record.
TEST_F(SettingStoreDurabilityTest, AFullDiskSaysOnceKeepsTheOldRecordWholeAndCatchesUpWhenThereIsRoom) {
  SaveEarlierRun();
  const std::string report = InChild([&]() -> std::string {
    signal(SIGXFSZ, SIG_IGN);
    testing::LogCapture cap;
    SettingStore store(path_);
    if (store.GetString("UserData") != Record(7)) return "progress not loaded";
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit full{static_cast<rlim_t>(fs::file_size(path_ + "-shm")), limit.rlim_max};
    setrlimit(RLIMIT_FSIZE, &full);
    store.SetString("PlayerSkinData", std::string(200000, 'x'));  // more than the disk takes
    store.SetString("UserData", Record(8));
    if (store.Save()) return "a save reported success on a full disk";
    for (int i = 0; i < 20; ++i)
      if (store.Save()) return "a later save reported success on a full disk";
    if (store.GetString("UserData") != Record(8)) return "the run's values were lost from memory";
    if (cap.Count("will not be kept") != 1) return "expected one line saying so, got " + std::to_string(cap.Lines().size());
    if (SettingStore(path_).GetString("UserData") != Record(7)) return "the old record is not whole";

    setrlimit(RLIMIT_FSIZE, &limit);
    const auto until = Clock::now() + std::chrono::seconds(5);
    while (!store.Save())
      if (Clock::now() > until) return "never caught up once there was room";
    if (!cap.Contains("written again")) return "no line saying it writes again";
    return {};
  });
  EXPECT_EQ(report, "");
  SettingStore reopened(path_);
  EXPECT_EQ(reopened.GetString("UserData"), Record(8));
  EXPECT_EQ(reopened.GetString("PlayerSkinData").size(), 200000u);
}

// Another process holds the write lock (a second copy of the game, the sqlite3 tool). The store
// opens, answers, takes sets and saves without waiting for it, and writes once the lock is let go.
TEST_F(SettingStoreDurabilityTest, ALockHeldByAnotherProcessNeverHoldsUpTheCaller) {
  SaveEarlierRun();
  int locked[2];
  int release[2];
  ASSERT_EQ(pipe(locked), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    sqlite3* db = nullptr;
    char byte = 0;
    if (sqlite3_open(path_.c_str(), &db) != SQLITE_OK ||
        sqlite3_exec(db, "BEGIN IMMEDIATE; INSERT OR REPLACE INTO settings VALUES ('other', 'x');", nullptr, nullptr,
                     nullptr) != SQLITE_OK)
      _exit(3);
    if (write(locked[1], &byte, 1) != 1 || read(release[0], &byte, 1) != 1) _exit(4);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(read(locked[0], &byte, 1), 1);

  testing::LogCapture cap;
  const auto start = Clock::now();
  {
    SettingStore store(path_);
    EXPECT_EQ(store.GetString("UserData"), Record(7));
    for (int level = 8; level <= 30; ++level) {
      store.SetString("UserData", Record(level));
      store.Save();
    }
    EXPECT_EQ(store.GetString("UserData"), Record(30));
    // Before, every write waited 2 s for the lock; now the caller's whole run takes a fraction of one.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_EQ(cap.Count("another process holds it"), 1);

    ASSERT_EQ(write(release[1], &byte, 1), 1);
    int status = 0;
    waitpid(holder, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const auto until = Clock::now() + std::chrono::seconds(5);
    while (!store.Save() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(store.Save());
  }
  for (int fd : {locked[0], locked[1], release[0], release[1]}) close(fd);
  EXPECT_EQ(SettingStore(path_).GetString("UserData"), Record(30));
}

// The kill test. A child plays on: every "level" it stores the user record (level and coins
// together), then the coin count, then the level, and saves every few levels, telling the parent
// each level a save returned for. It is killed with SIGKILL at a random moment (while opening,
// setting, committing or saving). After each kill the file must open clean, hold every level a save
// returned for, hold whole records only, and hold the three keys as they stood at one moment of the
// child's run (the writer keeps the order of sets). The next round's child goes on from what it finds.
// CARVEX_KILL_ROUNDS sets the number of rounds (tools/killtest/settings_kill.sh runs hundreds).
TEST_F(SettingStoreDurabilityTest, SavedProgressSurvivesSigkillAtRandomMoments) {
  const char* roundsText = std::getenv("CARVEX_KILL_ROUNDS");
  const int rounds = roundsText ? std::atoi(roundsText) : 40;
  std::mt19937 rng(20261225);
  std::uniform_int_distribution<int> killAfterUs(0, 5000);
  int flushedRounds = 0;
  int confirmedSaves = 0;
  int lastLevel = 0;

  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      SettingStore store(path_);
      const auto found = nlohmann::json::parse(store.GetString("UserData", "{}"), nullptr, false);
      int level = found.is_object() ? found.value("CurrentLevel", 0) : 0;
      // Finish the level the last kill interrupted, as the game would on its next win.
      store.SetInt("Coins", 5 * level);
      store.SetInt("Level", level);
      for (;;) {
        ++level;
        store.SetString("UserData", Record(level));
        store.SetInt("Coins", 5 * level);
        store.SetInt("Level", level);
        if (level % 5 == 0) {
          if (!store.Save()) _exit(3);
          if (write(fds[1], &level, sizeof(level)) != static_cast<ssize_t>(sizeof(level))) _exit(4);
        }
      }
    }
    close(fds[1]);
    // One round in eight kills the child wherever it is after a moment (often still opening);
    // the others let it confirm a few saves first, then kill it somewhere in its next ones.
    int saved = 0;
    int value = 0;
    int saves = 0;
    const int waitForSaves = round % 8 == 0 ? 0 : 1 + round % 4;
    while (saves < waitForSaves && read(fds[0], &value, sizeof(value)) == static_cast<ssize_t>(sizeof(value))) {
      saved = value;
      ++saves;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(killAfterUs(rng)));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself with status " << status;
    while (read(fds[0], &value, sizeof(value)) == static_cast<ssize_t>(sizeof(value))) {
      saved = value;
      ++saves;
    }
    close(fds[0]);
    confirmedSaves += saves;
    if (saves > 0) ++flushedRounds;

    testing::LogCapture cap;
    SettingStore store(path_);
    ASSERT_TRUE(cap.Lines().empty()) << cap.Lines().front().text;
    if (!store.Has("UserData")) {
      ASSERT_EQ(saved, 0);
      ASSERT_EQ(lastLevel, 0);
      EXPECT_FALSE(store.Has("Coins") || store.Has("Level"));
      continue;
    }
    const auto record = nlohmann::json::parse(store.GetString("UserData"), nullptr, false);
    ASSERT_TRUE(record.is_object()) << "torn record: " << store.GetString("UserData");
    const int level = record.value("CurrentLevel", -1);
    ASSERT_EQ(record.value("CoinNum", -1), 5 * level) << "torn record";
    ASSERT_GE(level, saved) << "a level a save returned for was lost";
    ASSERT_GE(level, lastLevel) << "progress went back";
    const int coins = store.GetInt("Coins", 0);
    const int storedLevel = store.GetInt("Level", 0);
    // The three sets of level L in order: record, coins, level.
    const bool atOneMoment = (coins == 5 * (level - 1) && storedLevel == level - 1) ||
                             (coins == 5 * level && storedLevel == level - 1) ||
                             (coins == 5 * level && storedLevel == level);
    ASSERT_TRUE(atOneMoment) << "record " << level << ", coins " << coins << ", level " << storedLevel;
    lastLevel = level;
  }
  std::cout << "kill test: " << rounds << " rounds, " << flushedRounds << " with confirmed saves, " << confirmedSaves
            << " saves confirmed, level " << lastLevel << " reached, nothing lost or torn\n";
  RecordProperty("rounds", rounds);
  RecordProperty("confirmed_saves", confirmedSaves);
  EXPECT_GE(flushedRounds, rounds / 2);
}

}  // namespace
}  // namespace carvex
