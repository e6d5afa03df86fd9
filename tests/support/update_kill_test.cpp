// update_kill_test: kills resource updates at random moments and checks that the writable folder
// always holds a usable set, the one from before the update or the one after it.
//
//   update_kill_test --rounds 50 [--seed N]      the tool run (its summary goes to stdout)
//   update_kill_test --client URL DATA ASSETS    one update, as the game runs it (used by the tool)
//
// Each round copies a data folder with release 1 installed, starts a client updating to release 2
// over a slowed loopback link, SIGKILLs it after a random delay, and then checks every resource of
// the set the folder names, byte for byte, against release 1 or release 2. The client is then run
// again to its end, which must reach release 2 intact.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "framework/resource/http_resource_updater.h"
#include "framework/resource/installed_resources.h"
#include "framework/resource/version_reply.h"
#include "publish/publisher.h"
#include "support/update_server.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace carvex;
using Clock = std::chrono::steady_clock;
using Contents = std::map<std::string, std::string>;

struct QuietReporter final : ResourceUpdateReporter {
  void Started(std::string_view, std::string_view, int64_t, int64_t, int) override {}
  void Progressed(std::string_view, std::string_view, int64_t) override {}
  void Succeeded(std::string_view, std::string_view, int64_t, int64_t) override {}
  void Failed(std::string_view, std::string_view, int, int, std::string_view) override {}
};

// The update chain the startup procedures drive, without the game around it.
int RunClient(const std::string& versionUrl, const fs::path& data, const fs::path& assets) {
  Paths::SetAssetRoot(assets.string());
  std::vector<uint8_t> bytes;
  std::string url = versionUrl;
  if (const size_t at = url.find("{0}"); at != std::string::npos) url.replace(at, 3, "Linux");
  if (!test::FetchOnce(url, bytes)) return 3;
  const VersionReplyParse parsed = ParseVersionReply(bytes);
  if (!parsed.reply) return 3;
  const VersionReply& reply = *parsed.reply;
  HttpResourceUpdater::Options options;
  options.readWritePath = data;
  options.retryCount = 1;
  options.retryDelay = 0.05f;
  HttpResourceUpdater updater(std::move(options));
  if (updater.CheckVersionList(reply.InternalResourceVersion) == CheckVersionListResult::Updated) return 0;
  std::promise<bool> listed;
  updater.UpdateVersionList({reply.VersionListLength, reply.VersionListHashCode, reply.VersionListZipLength,
                             reply.VersionListZipHashCode},
                            reply.UpdatePrefixUri,
                            {[&](std::string_view, std::string_view) { listed.set_value(true); },
                             [&](std::string_view, std::string_view) { listed.set_value(false); }});
  if (!listed.get_future().get()) return 4;
  std::promise<void> checked;
  updater.CheckResources([&](int, int, int, int64_t, int64_t) { checked.set_value(); });
  checked.get_future().wait();
  QuietReporter reporter;
  std::promise<bool> updated;
  updater.UpdateResources(reply.UpdatePrefixUri, reporter,
                          [&](std::string_view, bool result) { updated.set_value(result); });
  return updated.get_future().get() ? 0 : 5;
}

// Deterministic, poorly compressible content, so the downloads take time on the slowed link.
std::string Noise(uint32_t seed, size_t size) {
  std::mt19937 random(seed);
  std::string out(size, '\0');
  for (char& c : out) c = static_cast<char>('a' + random() % 26);
  return out;
}

void WriteTree(const fs::path& root, const Contents& files) {
  for (const auto& [name, text] : files) {
    fs::create_directories((root / name).parent_path());
    std::ofstream(root / name, std::ios::binary) << text;
  }
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Which release the folder holds: 1 or 2, or 0 (with `why`) when its set is not usable.
int InspectSet(const fs::path& data, const fs::path& package, const Contents& r1, const Contents& r2,
               std::string& why) {
  InstalledResources store(data / "Resources");
  const std::optional<VersionList> installed = store.Load(why);
  if (!installed) {
    if (why.empty()) why = "no installed version list";
    return 0;
  }
  const int version = installed->internalResourceVersion;
  if (version != 1 && version != 2) {
    why = "unexpected resource version " + std::to_string(version);
    return 0;
  }
  const Contents& want = version == 1 ? r1 : r2;
  for (const auto& [name, text] : want) {
    const VersionListEntry* entry = installed->Find(name);
    const fs::path file = entry ? store.StoredPath(*entry) : package / name;
    if (ReadText(file) != text) {
      why = "'" + name + "' does not hold release " + std::to_string(version) + "'s content";
      return 0;
    }
  }
  return version;
}

pid_t Spawn(const std::string& self, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(self.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

int WaitExit(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

int RunTool(const std::string& self, int rounds, uint32_t seed) {
  Log::SetMinLevel(LogLevel::Warning);
  const fs::path tmp = fs::temp_directory_path() / ("carvex-kill-" + std::to_string(getpid()));
  fs::remove_all(tmp);
  // The package ships release 0; release 1 changes half the files, release 2 changes most of them
  // again and adds one.
  Contents pkg, r1, r2;
  for (int i = 0; i < 8; ++i) pkg["Assets/Project/Data/file" + std::to_string(i) + ".txt"] = Noise(100 + i, 96 * 1024);
  r1 = pkg;
  for (int i = 0; i < 8; i += 2) r1["Assets/Project/Data/file" + std::to_string(i) + ".txt"] = Noise(200 + i, 96 * 1024);
  r2 = r1;
  for (int i = 0; i < 7; ++i) r2["Assets/Project/Data/file" + std::to_string(i) + ".txt"] = Noise(300 + i, 96 * 1024);
  r2["Assets/Project/Data/new.txt"] = Noise(400, 64 * 1024);
  WriteTree(tmp / "pkg", pkg);
  WriteTree(tmp / "src1", r1);
  WriteTree(tmp / "src2", r2);
  VersionList list2;
  for (int v = 1; v <= 2; ++v) {
    PublishOptions publish;
    publish.assetRoot = tmp / ("src" + std::to_string(v));
    publish.outDir = tmp / ("rel" + std::to_string(v));
    publish.internalResourceVersion = v;
    PublishResult published = PublishRelease(publish);
    if (!published.ok) {
      std::fprintf(stderr, "update_kill_test: cannot publish release %d\n", v);
      return 1;
    }
    if (v == 2) list2 = std::move(published.list);
  }
  test::UpdateServer server(tmp / "rel1");
  if (!server.Start()) return 1;
  const std::string url = server.VersionUrl();
  const std::string package = (tmp / "pkg").string();
  if (WaitExit(Spawn(self, {"--client", url, (tmp / "base").string(), package})) != 0) {
    std::fprintf(stderr, "update_kill_test: installing release 1 failed\n");
    return 1;
  }
  server.SetReleaseDir(tmp / "rel2");
  test::UpdateServer::Switches slow;
  slow.bytesPerSecond = 4 << 20;  // about 0.2 s for the whole update
  server.SetSwitches(slow);

  // One full run measures how long an update takes, so the kills spread over all of it.
  fs::copy(tmp / "base", tmp / "timing", fs::copy_options::recursive);
  const Clock::time_point t0 = Clock::now();
  if (WaitExit(Spawn(self, {"--client", url, (tmp / "timing").string(), package})) != 0) return 1;
  const double full = std::chrono::duration<double>(Clock::now() - t0).count();

  std::mt19937 random(seed);
  std::uniform_real_distribution<double> when(0.0, full * 1.1);
  int old = 0, fresh = 0, bad = 0, midway = 0;
  for (int round = 0; round < rounds; ++round) {
    const fs::path data = tmp / ("round" + std::to_string(round));
    fs::copy(tmp / "base", data, fs::copy_options::recursive);
    const double delay = when(random);
    const pid_t pid = Spawn(self, {"--client", url, data.string(), package});
    std::this_thread::sleep_for(std::chrono::duration<double>(delay));
    kill(pid, SIGKILL);
    WaitExit(pid);
    // How far the update had got: release 2 files already stored under their final names.
    int stored = 0;
    const InstalledResources store(data / "Resources");
    for (const VersionListEntry& entry : list2.resources)
      if ((!r1.contains(entry.name) || r1.at(entry.name) != r2.at(entry.name)) && store.HasStored(entry, false)) ++stored;
    std::string why;
    const int held = InspectSet(data, tmp / "pkg", r1, r2, why);
    if (held == 1 && stored > 0) ++midway;
    if (held == 0) {
      ++bad;
      std::printf("round %d: killed after %.3f s: UNUSABLE: %s\n", round, delay, why.c_str());
    } else {
      (held == 1 ? old : fresh) += 1;
    }
    // The next start finishes the update from whatever the kill left.
    const int code = WaitExit(Spawn(self, {"--client", url, data.string(), package}));
    if (code != 0 || InspectSet(data, tmp / "pkg", r1, r2, why) != 2) {
      ++bad;
      std::printf("round %d: the update after the kill did not reach release 2 (exit %d): %s\n", round, code,
                  why.c_str());
    }
    fs::remove_all(data);
  }
  std::printf("update_kill_test: %d rounds, a full update takes %.3f s; after the kill %d held release 1 "
              "(%d of them with new files already stored), %d release 2, %d were unusable\n",
              rounds, full, old, midway, fresh, bad);
  fs::remove_all(tmp);
  return bad == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string self = fs::canonical("/proc/self/exe").string();
  if (argc == 5 && std::string(argv[1]) == "--client") {
    carvex::Log::SetMinLevel(carvex::LogLevel::Error);
    return RunClient(argv[2], argv[3], argv[4]);
  }
  int rounds = 50;
  uint32_t seed = static_cast<uint32_t>(std::random_device{}());
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    if (arg == "--rounds") rounds = std::atoi(argv[i + 1]);
    else if (arg == "--seed") seed = static_cast<uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
  }
  std::printf("update_kill_test: seed %u\n", seed);
  return RunTool(self, rounds, seed);
}
