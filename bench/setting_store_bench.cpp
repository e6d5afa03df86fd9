// What a set of the settings store costs the thread that calls it (the game's main thread), with
// the commits on the store's writer thread. "Set" stores the user record as the game does after a
// win; "SetAndSave" also waits for the commit and its disk sync, the cost a set had when every set
// was its own durable commit on the caller's thread. Each reports the median, p99 and worst time
// per call as counters (microseconds).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/setting/setting_store.h"

namespace {

namespace fs = std::filesystem;

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "carvex-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string File(const char* name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

void Report(benchmark::State& state, std::vector<double>& micros) {
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  const auto at = [&](double q) { return micros[std::min(micros.size() - 1, static_cast<size_t>(q * micros.size()))]; };
  state.counters["p50_us"] = at(0.50);
  state.counters["p99_us"] = at(0.99);
  state.counters["max_us"] = micros.back();
}

template <bool kSave>
void StoreUserRecord(benchmark::State& state) {
  TempFolder folder;
  carvex::SettingStore store(folder.File("settings.db"));
  std::vector<double> micros;
  micros.reserve(1 << 20);
  std::string record;
  int level = 0;
  for (auto _ : state) {
    ++level;
    record = "{\"CurrentLevel\":" + std::to_string(level) + ",\"CoinNum\":" + std::to_string(level * 5) +
             ",\"NoAdvertisement\":false}";
    const auto start = std::chrono::steady_clock::now();
    store.SetString("UserData", record);
    if constexpr (kSave) store.Save();
    const auto end = std::chrono::steady_clock::now();
    if (micros.size() < micros.capacity()) micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  Report(state, micros);
  store.Save();
}

void Set(benchmark::State& state) { StoreUserRecord<false>(state); }
void SetAndSave(benchmark::State& state) { StoreUserRecord<true>(state); }

// Sets at a frame-like pace (one every 2 ms, the argument), so the writer commits each alone; with
// 300 ms between sets the writer has gone to sleep before each one, and every set pays its wake.
void SetEveryFrame(benchmark::State& state) {
  TempFolder folder;
  carvex::SettingStore store(folder.File("settings.db"));
  std::vector<double> micros;
  micros.reserve(1 << 16);
  int level = 0;
  for (auto _ : state) {
    ++level;
    const auto start = std::chrono::steady_clock::now();
    store.SetInt("Game.SP", level);
    const auto end = std::chrono::steady_clock::now();
    micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    state.PauseTiming();
    while (std::chrono::steady_clock::now() - end < std::chrono::milliseconds(state.range(0))) {
    }
    state.ResumeTiming();
  }
  Report(state, micros);
  store.Save();
}

}  // namespace

BENCHMARK(Set)->Unit(benchmark::kMicrosecond);
BENCHMARK(SetEveryFrame)->Unit(benchmark::kMicrosecond)->Arg(2)->Iterations(2000);
BENCHMARK(SetEveryFrame)->Unit(benchmark::kMicrosecond)->Arg(300)->Iterations(40);
BENCHMARK(SetAndSave)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
