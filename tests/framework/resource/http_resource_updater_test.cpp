// The HTTP update path against the loopback update server, through the resource manager as the
// startup procedures drive it: an update with its per-file events on the main thread and the new
// files used afterwards; broken downloads retried, rejected and never used; hostile lists refused.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/paths.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/serial/object_template.h"
#include "framework/event/event_pool.h"
#include "framework/event/resource_update_events.h"
#include "framework/misc/download_service.h"
#include "framework/resource/file_assets.h"
#include "framework/resource/http_resource_updater.h"
#include "framework/resource/resource_codec.h"
#include "framework/resource/resource_manager.h"
#include "framework/resource/version_reply.h"
#include "publish/publisher.h"
#include "support/log_capture.h"
#include "support/update_server.h"

namespace carvex {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;
constexpr double kFrame = 1.0 / 60.0;

// The same seed gives the same text on every run. Random letters carry about 4.7 bits each, so
// 120000 of them cannot be expected to shrink much below 70500 bytes, which keeps the compressed
// download large enough to be slowed down and watched.
std::string Noise(uint32_t seed, size_t size) {
  std::mt19937 random(seed);
  std::string out(size, '\0');
  for (char& c : out) c = static_cast<char>('a' + random() % 26);
  return out;
}

// Creates missing parent folders and overwrites files that exist. Binary mode keeps the bytes as
// given, and each stream is a temporary that is closed at the end of its statement, so the files
// are complete when this returns.
void WriteTree(const fs::path& root, const Files& files) {
  for (const auto& [name, text] : files) {
    fs::create_directories((root / name).parent_path());
    std::ofstream(root / name, std::ios::binary) << text;
  }
}

// The files shipped with the game. Publish starts every release from this set, so a release
// differs from the package only in the changes a test names.
const Files kPackage = {{"Assets/Project/Configs/a.txt", "packaged a"},
                        {"Assets/Project/Configs/b.txt", "packaged b"},
                        {"Assets/Project/DataTables/c.bytes", Noise(1, 20000)},
                        {"Assets/Project/Prefabs/p.prefab", R"({"name": "Packaged"})"}};

// What one run of the update chain saw.
struct Chain {
  // The values of -1 tell a stage that was never reached from one that reported zero.
  int updateCount = -1;
  int64_t totalZip = -1;
  bool listOk = false;
  std::string listError;
  bool result = false;
  std::vector<std::string> events;                   ///< "start a.txt 0", "ok a.txt", "fail a.txt 1/2"
  std::map<std::string, std::vector<int64_t>> progress;  ///< bytes so far, per name
  float fastest = 0.0f;                              ///< highest download speed seen
};

struct UpdateFixture : ::testing::Test {
  fs::path root;
  fs::path package, data, release;
  // Read while the fixture is constructed, before SetUp redirects the asset root, so TearDown can
  // restore it.
  std::string previousRoot = Paths::AssetRoot();
  World world;
  EventPool& events = world.CreateObject("Event").AddComponent<EventPool>();
  ResourceManager& resources = world.CreateObject("Resource").AddComponent<ResourceManager>();
  DownloadService& download = world.CreateObject("Download").AddComponent<DownloadService>();
  std::unique_ptr<test::UpdateServer> server;
  // Not owned: the resource manager holds the updater. Restart replaces both, so a pointer copied
  // before a Restart must not be used after it.
  HttpResourceUpdater* updater = nullptr;
  // While this is null the handlers still check their thread but record nothing.
  Chain* seen = nullptr;  ///< where the event handlers record
  // The fixture is constructed on the thread that steps the world, which makes this the reference
  // for all thread checks.
  const std::thread::id mainThread = std::this_thread::get_id();

  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "carvex-update-XXXXXX").string();
    root = mkdtemp(pattern.data());
    package = root / "pkg";
    data = root / "data";
    release = root / "rel";
    WriteTree(package, kPackage);
    // Set before any test loads an asset, so that the packaged files are the ones found without an
    // update.
    Paths::SetAssetRoot(package.string());
    server = std::make_unique<test::UpdateServer>(release);
    ASSERT_TRUE(server->Start());
    // Subscribed once per test. The pool belongs to the world and not to the updater, so the
    // subscriptions stay valid across every Restart.
    events.Subscribe(ResourceUpdateStartedEvent::EventId, EventHandler(this, &UpdateFixture::OnStart));
    events.Subscribe(ResourceUpdateProgressEvent::EventId, EventHandler(this, &UpdateFixture::OnProgress));
    events.Subscribe(ResourceUpdateSucceededEvent::EventId, EventHandler(this, &UpdateFixture::OnSuccess));
    events.Subscribe(ResourceUpdateFailedEvent::EventId, EventHandler(this, &UpdateFixture::OnFailure));
  }
  void TearDown() override {
    resources.SetUpdater(nullptr);  // stops the updater before the server goes
    server.reset();
    Paths::SetAssetRoot(previousRoot);
    // The overload with an error code does not throw, so a failed cleanup cannot end the test run.
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  // Publishes the package with `changes` as resource version `version`.
  void Publish(int version, const Files& changes) {
    // Changes are laid over the package and not over the previous release. A file changed in
    // version 1 falls back to its packaged text in version 2 unless it is named again.
    Files files = kPackage;
    for (const auto& [name, text] : changes) files[name] = text;
    // Each version gets its own source folder, so files added for an earlier version cannot slip
    // into a later one. The output folder is shared, since it is the one the server reads.
    const fs::path source = root / ("src" + std::to_string(version));
    WriteTree(source, files);
    PublishOptions options;
    options.assetRoot = source;
    options.outDir = release;
    options.internalResourceVersion = version;
    ASSERT_TRUE(PublishRelease(options).ok);
  }

  // A new updater on the data folder, as a new start of the game makes it.
  void Restart(int retries = 2, double timeAllowance = 15.0) {
    resources.SetUpdater(nullptr);
    HttpResourceUpdater::Options options;
    options.readWritePath = data;
    options.retryCount = retries;
    options.timeAllowance = timeAllowance;
    options.retryDelay = 0.01f;
    options.onBytesReceived = [this](int64_t bytes) { download.ReportBytes(bytes); };
    auto made = std::make_unique<HttpResourceUpdater>(std::move(options));
    updater = made.get();
    resources.SetUpdater(std::move(made));
  }

  // Steps frames until `done` (real time passes too: the transfers run on their threads).
  void StepUntil(const std::function<bool()>& done, Chain& chain) {
    // The limit is measured in real time because the world's clock advances by a fixed frame per
    // step, however long the transfers take.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      // A failed ASSERT leaves only this function. The caller carries on, and its own checks then
      // see the unanswered state.
      ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "the update did not answer";
      world.Step(kFrame);
      chain.fastest = std::max(chain.fastest, download.CurrentSpeed());
      // Gives the transfer threads time to run; without the pause the loop would spin through
      // frames at full speed.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (int i = 0; i < 3; ++i) world.Step(kFrame);  // the last events reach the pool
  }

  // The version check and the update as the startup procedures run them.
  Chain Run() {
    Chain chain;
    // Points the handlers at this run's record before anything can fire an event.
    seen = &chain;
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(test::FetchOnce(server->BaseUrl() + "Linux.json", bytes));
    const VersionReplyParse parsed = ParseVersionReply(bytes);
    EXPECT_TRUE(parsed.reply) << parsed.error;
    // The expectation above does not stop the function, and the reply is dereferenced next.
    if (!parsed.reply) return chain;
    const VersionReply& reply = *parsed.reply;
    resources.SetUpdatePrefixUri(reply.UpdatePrefixUri);
    // When the version is already current this block is skipped and listOk stays false, so a run
    // with nothing new is judged by its update count.
    if (resources.CheckVersionList(reply.InternalResourceVersion) == CheckVersionListResult::NeedUpdate) {
      bool answered = false;
      // Either callback ends the wait. Both capture locals by reference, so the wait has to finish
      // before this block is left.
      resources.UpdateVersionList(reply.VersionListLength, reply.VersionListHashCode, reply.VersionListZipLength,
                                  reply.VersionListZipHashCode,
                                  {[&](std::string_view, std::string_view) { answered = chain.listOk = true; },
                                   [&](std::string_view, std::string_view error) {
                                     answered = true;
                                     // Copied into a string, because the view is only sure to be
                                     // valid during the callback.
                                     chain.listError = error;
                                   }});
      StepUntil([&] { return answered; }, chain);
      // Without an accepted list there is nothing to check or download; the caller reads the
      // reason from listError.
      if (!chain.listOk) return chain;
    }
    bool checked = false;
    // Of the five figures only the number of files to update and their compressed size are kept.
    resources.CheckResources([&](int, int, int count, int64_t, int64_t zip) {
      checked = true;
      chain.updateCount = count;
      chain.totalZip = zip;
    });
    StepUntil([&] { return checked; }, chain);
    bool finished = false;
    resources.UpdateResources([&](std::string_view, bool result) {
      // Transfers run on their own threads, so this checks that the final answer is brought back
      // to the one stepping the world.
      EXPECT_EQ(std::this_thread::get_id(), mainThread);
      finished = true;
      chain.result = result;
    });
    StepUntil([&] { return finished; }, chain);
    seen = nullptr;
    return chain;
  }

  // The root object's name of the template at `name`.
  std::string TemplateRoot(const std::string& name) {
    // The local asset has to stay in scope while the template pointer taken from it is in use.
    LoadedAsset asset = resources.LoadAssetNow(name);
    const ObjectTemplate* loaded = asset.As<ObjectTemplate>();
    return loaded && !loaded->Roots().empty() ? loaded->Roots()[0]->Name() : "(none)";
  }

  std::string Load(const std::string& name) {
    LoadedAsset asset = resources.LoadAssetNow(name, asset_kind::kText);
    const TextAsset* text = asset.As<TextAsset>();
    // "(none)" differs from every text the tests publish, so a failed load cannot pass for real
    // content, not even for an empty file.
    return text ? text->text : "(none)";
  }

  // Shortens the expected event lists; this works because no two test files share a file name.
  static std::string Short(const std::string& name) { return fs::path(name).filename().string(); }
  void Record(std::string line) {
    EXPECT_EQ(std::this_thread::get_id(), mainThread);
    if (seen) seen->events.push_back(std::move(line));
  }
  void OnStart(Object*, const EventArgs& e) {
    const auto& s = static_cast<const ResourceUpdateStartedEvent&>(e);
    Record("start " + Short(s.Name) + " " + std::to_string(s.RetryCount));
  }
  void OnProgress(Object*, const EventArgs& e) {
    const auto& p = static_cast<const ResourceUpdateProgressEvent&>(e);
    EXPECT_EQ(std::this_thread::get_id(), mainThread);
    // Kept per file, so each file's byte counts can be checked for order on their own.
    if (seen) seen->progress[Short(p.Name)].push_back(p.CurrentLength);
  }
  void OnSuccess(Object*, const EventArgs& e) { Record("ok " + Short(static_cast<const ResourceUpdateSucceededEvent&>(e).Name)); }
  void OnFailure(Object*, const EventArgs& e) {
    const auto& f = static_cast<const ResourceUpdateFailedEvent&>(e);
    // Attempts count from 0: with two retries the failures read 0/2, 1/2 and 2/2.
    Record("fail " + Short(f.Name) + " " + std::to_string(f.RetryCount) + "/" + std::to_string(f.TotalRetryCount));
  }
};

TEST_F(UpdateFixture, UpdatesThreeResourcesWithProgressAndTheGameLoadsTheNewFiles) {
  // Another seed and another size than the packaged c.bytes, so the file counts as changed.
  const std::string bigger = Noise(2, 120000);
  Publish(1, {{"Assets/Project/Configs/a.txt", "downloaded a"},
              {"Assets/Project/DataTables/c.bytes", bigger},
              {"Assets/Project/Configs/d.txt", "a new file"}});
  test::UpdateServer::Switches slow;
  slow.bytesPerSecond = 256 * 1024;  // c.bytes takes about a third of a second
  server->SetSwitches(slow);
  Restart();
  // A published release has no effect before the update has run; the packaged text still answers.
  EXPECT_EQ(Load("Assets/Project/Configs/a.txt"), "packaged a");

  const Chain chain = Run();
  ASSERT_TRUE(chain.listOk) << chain.listError;
  EXPECT_TRUE(chain.result);
  EXPECT_EQ(chain.updateCount, 3);  // b.txt is the packaged copy already
  const std::optional<VersionList> installed = updater->Installed();
  ASSERT_TRUE(installed);
  int64_t zip = 0;
  // Equality with the announced total means that the installed list contains no compressed bytes
  // beyond those announced for download.
  for (const VersionListEntry& e : installed->resources) zip += e.compressedLength;
  EXPECT_EQ(chain.totalZip, zip);
  // Files in list order (by name), one start and one success each, no failure.
  EXPECT_EQ(chain.events, (std::vector<std::string>{"start a.txt 0", "ok a.txt", "start d.txt 0", "ok d.txt",
                                                    "start c.bytes 0", "ok c.bytes"}));
  // The big file reported its bytes as they came, ending with all of them.
  const std::vector<int64_t>& c = chain.progress.at("c.bytes");
  // Several reports prove that progress arrives during the transfer and not only at its end.
  EXPECT_GE(c.size(), 3u);
  EXPECT_TRUE(std::is_sorted(c.begin(), c.end()));
  // Progress counts compressed bytes, so it ends at compressedLength and not at the 120000 of the
  // unpacked file.
  EXPECT_EQ(c.back(), installed->Find("Assets/Project/DataTables/c.bytes")->compressedLength);
  EXPECT_GT(chain.fastest, 0.0f);  // the loading page's speed

  EXPECT_EQ(Load("Assets/Project/Configs/a.txt"), "downloaded a");
  EXPECT_EQ(Load("Assets/Project/Configs/b.txt"), "packaged b");
  EXPECT_EQ(Load("Assets/Project/Configs/d.txt"), "a new file");
  EXPECT_EQ(Load("Assets/Project/DataTables/c.bytes"), bigger);

  // The next start uses the downloaded set at once and finds nothing to do.
  Restart();
  // Asked before any Run, so the version must come from what the previous updater left in the data
  // folder.
  EXPECT_EQ(resources.InternalResourceVersion(), 1);
  EXPECT_EQ(Load("Assets/Project/Configs/a.txt"), "downloaded a");
  const Chain again = Run();
  EXPECT_TRUE(again.result);
  EXPECT_EQ(again.updateCount, 0);
  EXPECT_TRUE(again.events.empty());

  // A release that changes no file downloads none, and is the installed one from then on.
  Publish(2, {{"Assets/Project/Configs/a.txt", "downloaded a"},
              {"Assets/Project/DataTables/c.bytes", bigger},
              {"Assets/Project/Configs/d.txt", "a new file"}});
  const Chain same = Run();
  EXPECT_TRUE(same.listOk);
  EXPECT_EQ(same.updateCount, 0);
  EXPECT_TRUE(same.events.empty());
  Restart();
  // No file was downloaded for version 2, so this shows that the accepted list was itself stored
  // and is read at the next start.
  EXPECT_EQ(resources.InternalResourceVersion(), 2);
  EXPECT_EQ(Load("Assets/Project/Configs/d.txt"), "a new file");
}

TEST_F(UpdateFixture, BrokenDownloadsAreRetriedRejectedAndNeverUsed) {
  // Resource version 1 is installed; version 2's a.txt arrives broken in each of these ways.
  Publish(1, {{"Assets/Project/Configs/a.txt", "version 1 a"}});
  Restart();
  ASSERT_TRUE(Run().result);
  Publish(2, {{"Assets/Project/Configs/a.txt", "version 2 a"}, {"Assets/Project/Configs/b.txt", "version 2 b"}});
  // Describes version 2's a.txt by its unpacked length, 11 characters, and its CRC, so the store
  // can be searched for it after each failure.
  const VersionListEntry a2{"Assets/Project/Configs/a.txt", 11, Crc32(std::span(
      reinterpret_cast<const uint8_t*>("version 2 a"), 11)), 0, 0};

  // Each lambda captures nothing and therefore converts to a plain function pointer, and each
  // turns on exactly one fault for a.txt, while b.txt is served normally.
  const struct {
    const char* how;
    void (*set)(test::UpdateServer::Switches&);
  } cases[] = {
      {"corrupt", [](test::UpdateServer::Switches& s) { s.corruptResource = "Assets/Project/Configs/a.txt"; }},
      {"missing", [](test::UpdateServer::Switches& s) { s.missingResource = "Assets/Project/Configs/a.txt"; }},
      {"truncated", [](test::UpdateServer::Switches& s) { s.truncatedResource = "Assets/Project/Configs/a.txt"; }},
      {"oversized", [](test::UpdateServer::Switches& s) { s.oversizedResource = "Assets/Project/Configs/a.txt"; }},
      {"dying", [](test::UpdateServer::Switches& s) { s.dyingResource = "Assets/Project/Configs/a.txt"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    test::UpdateServer::Switches switches;
    c.set(switches);
    server->SetSwitches(switches);
    // The server's count keeps rising from case to case, so only the difference belongs to this
    // one.
    const int before = server->RequestCount("Assets/Project/Configs/a.txt");
    Restart(/*retries=*/2);
    testing::LogCapture capture;
    const Chain chain = Run();
    EXPECT_FALSE(chain.result);
    EXPECT_EQ(server->RequestCount("Assets/Project/Configs/a.txt") - before, 3);  // the try and two retries
    // There is no event for b.txt: once a.txt has used up its tries the update ends, and no
    // further file is started.
    EXPECT_EQ(chain.events, (std::vector<std::string>{"start a.txt 0", "fail a.txt 0/2", "start a.txt 1",
                                                      "fail a.txt 1/2", "start a.txt 2", "fail a.txt 2/2"}));
    EXPECT_TRUE(capture.Contains("could not be downloaded; the resources stay as they were"));
    // The old set is whole and in use; nothing of version 2 was kept or is loaded.
    EXPECT_EQ(resources.InternalResourceVersion(), 1);
    EXPECT_EQ(Load("Assets/Project/Configs/a.txt"), "version 1 a");
    EXPECT_EQ(Load("Assets/Project/Configs/b.txt"), "packaged b");
    // Looks at the folder through a new InstalledResources, independent of what the running
    // updater remembers.
    EXPECT_FALSE(InstalledResources(data / "Resources").HasStored(a2, false));
    // A new start reads the data folder again, so anything harmful that the failed update had left
    // on disk would show in the next check.
    Restart();
    EXPECT_EQ(Load("Assets/Project/Configs/a.txt"), "version 1 a");
  }
  // Once the link is sound again the same start goes through.
  server->SetSwitches({});
  Restart();
  EXPECT_TRUE(Run().result);
  EXPECT_EQ(Load("Assets/Project/Configs/a.txt"), "version 2 a");
  EXPECT_EQ(Load("Assets/Project/Configs/b.txt"), "version 2 b");
}

TEST_F(UpdateFixture, ARetryOfTheUpdateKeepsTheFilesAlreadyCheckedAndFinishes) {
  // The loading page's retry asks for the update again on the same updater.
  Publish(1, {{"Assets/Project/Configs/a.txt", "version 1 a"},
              {"Assets/Project/Configs/b.txt", "version 1 b"},
              {"Assets/Project/Prefabs/p.prefab", R"({"name": "Downloaded"})"}});
  EXPECT_EQ(TemplateRoot("Assets/Project/Prefabs/p.prefab"), "Packaged");  // read and kept by the cache
  test::UpdateServer::Switches dying;
  dying.dyingResource = "Assets/Project/Configs/b.txt";
  server->SetSwitches(dying);
  // With no retries, a single broken transfer ends the update.
  Restart(/*retries=*/0);
  const Chain failed = Run();
  EXPECT_FALSE(failed.result);
  // Files go in list order, so a.txt is complete, b.txt fails and p.prefab is never begun.
  EXPECT_EQ(failed.events, (std::vector<std::string>{"start a.txt 0", "ok a.txt", "start b.txt 0", "fail b.txt 0/0"}));
  // a.txt has been downloaded, yet loads still give the packaged text: the set comes into use as a
  // whole or not at all.
  EXPECT_EQ(Load("Assets/Project/Configs/a.txt"), "packaged a");  // not before the whole set is there

  server->SetSwitches({});
  // Run is not used here, because it would repeat the version check; only UpdateResources is asked
  // again, on the same updater with the list it already holds.
  Chain retried;
  seen = &retried;
  bool finished = false;
  resources.UpdateResources([&](std::string_view, bool result) {
    finished = true;
    retried.result = result;
  });
  StepUntil([&] { return finished; }, retried);
  seen = nullptr;
  EXPECT_TRUE(retried.result);
  EXPECT_EQ(retried.events, (std::vector<std::string>{"start a.txt 0", "ok a.txt", "start b.txt 0", "ok b.txt",
                                                      "start p.prefab 0", "ok p.prefab"}));
  // The retry reported a start and a success for a.txt, but the server saw one request in total,
  // so the kept copy was used.
  EXPECT_EQ(server->RequestCount("Assets/Project/Configs/a.txt"), 1);
  EXPECT_EQ(Load("Assets/Project/Configs/a.txt"), "version 1 a");
  EXPECT_EQ(Load("Assets/Project/Configs/b.txt"), "version 1 b");
  // This template was loaded before the update, so the new name also proves that a cached asset
  // does not outlive the change of set.
  EXPECT_EQ(TemplateRoot("Assets/Project/Prefabs/p.prefab"), "Downloaded");
}

// "Assets/a" and "Assets/a.<its CRC-32>/b" once fought over one stored path (name + "." + hash),
// and such a release failed on every try. Stored by content, both install.
TEST_F(UpdateFixture, NamesThatLookLikeStoredPathsOfEachOtherBothInstall) {
  const std::string a = "the file a";
  const std::string hash = Hex32(Crc32(std::span(reinterpret_cast<const uint8_t*>(a.data()), a.size())));
  const std::string nested = "Assets/Project/Configs/a.txt." + hash + "/b.txt";
  Publish(2, {{"Assets/Project/Configs/a.txt", a}, {nested, "the file b"}, {"Assets/Project/Configs/same.txt", a}});
  Restart();
  const Chain chain = Run();
  EXPECT_TRUE(chain.result);
  EXPECT_EQ(Load("Assets/Project/Configs/a.txt"), a);
  EXPECT_EQ(Load(nested), "the file b");
  EXPECT_EQ(Load("Assets/Project/Configs/same.txt"), a) << "equal files share one stored copy";
  EXPECT_EQ(Paths::ResolveAsset("Assets/Project/Configs/a.txt"), Paths::ResolveAsset("Assets/Project/Configs/same.txt"));
  Restart();  // the next start reads the set back
  EXPECT_EQ(Load(nested), "the file b");
}

// A set installed by the older layout (each file at its name + "." + CRC-32) stays in use: its
// files move into the content store at the next start.
TEST_F(UpdateFixture, ASetInstalledInTheOlderLayoutIsReadAndMoved) {
  const std::string text = "installed before";
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  const std::vector<uint8_t> packed = Compress(bytes);
  VersionList list;
  list.internalResourceVersion = 4;
  list.resources.push_back({"Assets/Project/Configs/a.txt", static_cast<uint32_t>(text.size()), Crc32(bytes),
                            static_cast<uint32_t>(packed.size()), Crc32(packed)});
  const fs::path legacy = data / "Resources" / ("Assets/Project/Configs/a.txt." + Hex32(Crc32(bytes)));
  WriteTree(data / "Resources", {{"Assets/Project/Configs/a.txt." + Hex32(Crc32(bytes)), text}});
  const std::vector<uint8_t> listBytes = WriteVersionList(list);
  std::ofstream(data / "Resources" / "VersionList.dat", std::ios::binary)
      .write(reinterpret_cast<const char*>(listBytes.data()), static_cast<std::streamsize>(listBytes.size()));
  Restart();
  ASSERT_TRUE(updater->Installed());
  EXPECT_EQ(updater->InternalResourceVersion(), 4);
  EXPECT_EQ(Load("Assets/Project/Configs/a.txt"), text);
  EXPECT_FALSE(fs::exists(legacy));
  EXPECT_EQ(Paths::ResolveAsset("Assets/Project/Configs/a.txt"),
            (data / "Resources" / "Blobs" / (Hex32(Crc32(bytes)) + "-" + std::to_string(text.size()))).string());
}

/// A release written by hand, as a hostile server would serve it: a version list (internal version
/// 5) naming one file `name` that holds `text` (the file itself is not published), and the reply.
void WriteHandMadeRelease(const fs::path& release, const std::string& name, const std::string& text) {
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  const std::vector<uint8_t> packed = Compress(bytes);
  VersionList list;
  list.internalResourceVersion = 5;
  list.resources.push_back({name, static_cast<uint32_t>(text.size()), Crc32(bytes),
                            static_cast<uint32_t>(packed.size()), Crc32(packed)});
  const std::vector<uint8_t> raw = WriteVersionList(list);
  const std::vector<uint8_t> zipped = Compress(raw);
  fs::create_directories(release);
  std::ofstream(release / ("VersionList." + Hex32(Crc32(zipped)) + ".dat"), std::ios::binary)
      .write(reinterpret_cast<const char*>(zipped.data()), static_cast<std::streamsize>(zipped.size()));
  VersionReply reply;
  reply.InternalResourceVersion = 5;
  reply.UpdatePrefixUri = "http://unused/";
  reply.VersionListLength = static_cast<int32_t>(raw.size());
  reply.VersionListHashCode = static_cast<int32_t>(Crc32(raw));
  reply.VersionListZipLength = static_cast<int32_t>(zipped.size());
  reply.VersionListZipHashCode = static_cast<int32_t>(Crc32(zipped));
  std::ofstream(release / "Linux.json") << WriteVersionReply(reply);
}

TEST_F(UpdateFixture, ListsNamingFilesOutsideTheWritableFolderAreRefused) {
  for (const char* name : {"../../x", "/tmp/carvex-update-escape"}) {
    SCOPED_TRACE(name);
    WriteHandMadeRelease(release, name, "escaped");

    Restart();
    testing::LogCapture capture;
    const Chain chain = Run();
    EXPECT_FALSE(chain.listOk);
    EXPECT_NE(chain.listError.find("refused"), std::string::npos) << chain.listError;
    EXPECT_TRUE(capture.Contains("cannot be used"));
    EXPECT_FALSE(fs::exists(root / "x"));
    EXPECT_FALSE(fs::exists(data.parent_path().parent_path() / "x"));
    EXPECT_FALSE(fs::exists("/tmp/carvex-update-escape"));
    EXPECT_EQ(resources.InternalResourceVersion(), 0);
  }
}

bool ValidUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// A list may name a file in bytes that are not UTF-8; every log line about it stays UTF-8, the
// bytes written as escapes.
TEST_F(UpdateFixture, ANameThatIsNotUtf8IsQuotedAsUtf8InTheLog) {
  const std::string name = "Assets/Project/Configs/\xfe\xff.txt";
  WriteHandMadeRelease(release, name, "not on the server");
  Restart(/*retries=*/0);
  testing::LogCapture capture;
  EXPECT_FALSE(Run().result);
  ASSERT_TRUE(capture.Contains("could not be downloaded"));
  EXPECT_TRUE(capture.Contains("Configs/\\xfe\\xff.txt"));
  for (const auto& line : capture.Lines()) EXPECT_TRUE(ValidUtf8(line.text)) << line.text;
}

// A link trickling 2 bytes a second never stalls (curl's low-speed limit is 1 byte/s), so only an
// overall limit per file ends it: the allowance plus its size at 4 KB/s.
TEST_F(UpdateFixture, ATricklingLinkFailsWithinTheFilesTimeLimit) {
  EXPECT_DOUBLE_EQ(TransferTimeLimit(532, 4096.0, 15.0), 15.0 + 532.0 / 4096.0);
  EXPECT_DOUBLE_EQ(TransferTimeLimit(4u << 20, 4096.0, 15.0), 15.0 + 1024.0);
  Publish(2, {{"Assets/Project/Configs/a.txt", "downloaded a"}});
  test::UpdateServer::Switches trickle;
  trickle.bytesPerSecond = 2;
  server->SetSwitches(trickle);
  Restart(/*retries=*/1, /*timeAllowance=*/1.0);
  const auto began = std::chrono::steady_clock::now();
  const Chain chain = Run();
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  EXPECT_FALSE(chain.listOk);
  EXPECT_NE(chain.listError.find("Timeout was reached"), std::string::npos) << chain.listError;
  EXPECT_LT(took, 8.0) << "two tries of about a second each";
  EXPECT_GT(took, 1.9);

  server->SetSwitches({});
  Restart(1, 1.0);
  EXPECT_TRUE(Run().result) << "at full speed the same limits leave room";
  EXPECT_EQ(Load("Assets/Project/Configs/a.txt"), "downloaded a");
}

TEST_F(UpdateFixture, OnlyHttpAddressesAreOpened) {
  Publish(1, {{"Assets/Project/Configs/a.txt", "downloaded a"}});
  Restart();
  // Three other schemes and a bare path, each of which has to fail before anything is opened.
  for (const char* prefix : {"file:///etc", "ftp://127.0.0.1/", "gopher://x/", "/tmp/release"}) {
    SCOPED_TRACE(prefix);
    // `ok` starts as true and only the failure callback clears it, so an answer through the
    // success callback fails the check below.
    bool answered = false, ok = true;
    std::string error;
    resources.SetUpdatePrefixUri(prefix);
    resources.UpdateVersionList(1, 1, 1, 1,
                                {[&](std::string_view, std::string_view) { answered = true; },
                                 [&](std::string_view, std::string_view e) {
                                   answered = true;
                                   ok = false;
                                   error = e;
                                 }});
    // StepUntil needs a record to write the speed into; nothing reads it here.
    Chain unused;
    StepUntil([&] { return answered; }, unused);
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find("not http or https"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace carvex
