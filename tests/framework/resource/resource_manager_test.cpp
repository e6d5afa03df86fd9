// Asset loads through the resource manager: later-frame completion in priority order, failures,
// kinds and decoders, cancelling, and the update path's answers in single-package mode.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/paths.h"
#include "engine/scene/world.h"
#include "engine/serial/component_types.h"
#include "engine/serial/template_cache.h"
#include "engine/serial/object_template.h"
#include "framework/event/event_pool.h"
#include "framework/event/resource_update_events.h"
#include "framework/resource/file_assets.h"
#include "framework/resource/resource_manager.h"
#include "framework/resource/resource_types.h"
#include "support/log_capture.h"

namespace carvex {
namespace {

// Drives a ResourceManager inside a live World and checks when its answers arrive as well as what
// they hold. The fixture points the shared asset root at a temporary folder, so a test writes its
// files, asks for loads and then steps the world to let the queued work complete; LoadAssetNow
// instead hands its result straight back. Callbacks push short strings into a vector, and
// comparing that whole vector checks order, frame and the absence of extra calls together. The
// updater test plugs in a fake that answers from its own thread, and the last test builds the
// manager from JSON.
constexpr double kFrame = 1.0 / 60.0;

// A fresh asset root with the given files, removed again afterwards.
class TempAssets {
 public:
  // mkdtemp overwrites the XXXXXX in place, so the pattern has to be a writable string. The asset
  // root is global state, so the old value is saved before it is replaced.
  TempAssets() {
    std::string pattern = (std::filesystem::temp_directory_path() / "carvex-resource-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    previous_ = Paths::AssetRoot();
    Paths::SetAssetRoot(root_);
  }
  ~TempAssets() {
    Paths::SetAssetRoot(previous_);
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  // Takes the same root-relative path that the load calls use and creates the folders in between.
  // The temporary stream closes at the end of its statement, so the content is flushed before a
  // load can look for it.
  void Write(const std::string& assetPath, const std::string& content) const {
    const std::filesystem::path file = std::filesystem::path(root_) / assetPath;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
  }

 private:
  std::string root_, previous_;
};

struct ResourceFixture : ::testing::Test {
  // Declaration order matters here. The asset root is set before the world exists and is restored
  // after the world is gone, and the two component references below are initialised from a world
  // that must already be built.
  TempAssets assets;
  World world;
  EventPool& events = world.CreateObject("Event").AddComponent<EventPool>();
  ResourceManager& resources = world.CreateObject("Resource").AddComponent<ResourceManager>();
  std::vector<std::string> log;

  // Records "name@frame" on success and "fail name@frame: message" on failure.
  LoadAssetCallbacks Record() {
    LoadAssetCallbacks callbacks;
    // The frame number is read when the callback runs, not when the load is asked for, so a log
    // entry shows the completion frame. Capturing this ties the callbacks to the fixture's
    // lifetime.
    callbacks.onSuccess = [this](const LoadAssetSuccess& s) {
      log.push_back(std::string(s.assetName) + "@" + std::to_string(world.GetTime().FrameCount()));
    };
    callbacks.onFailure = [this](const LoadAssetFailure& f) {
      log.push_back("fail " + std::string(f.assetName) + "@" + std::to_string(world.GetTime().FrameCount()));
    };
    return callbacks;
  }
};

TEST_F(ResourceFixture, LoadsCompleteInLaterFramesHighestPriorityFirst) {
  for (const char* name : {"a", "b", "c", "d"}) assets.Write(std::string("Assets/") + name + ".txt", name);
  // With a budget of one, each step completes a single load, so the frame numbers in the log spell
  // out the queue order.
  resources.loadsPerFrame = 1;
  resources.LoadText("Assets/a.txt", 0, Record());
  resources.LoadText("Assets/b.txt", 100, Record());
  resources.LoadText("Assets/c.txt", 50, Record());
  resources.LoadText("Assets/d.txt", 100, Record());
  EXPECT_TRUE(log.empty()) << "a load never completes inside the call";
  for (int i = 0; i < 4; ++i) world.Step(kFrame);
  // b and d share priority 100 and come out in the order they were asked for, in frames 1 and 2.
  // Then c with 50 follows in frame 3, and a, asked for first but with priority 0, comes last in
  // frame 4.
  EXPECT_EQ(log, (std::vector<std::string>{"Assets/b.txt@1", "Assets/d.txt@2", "Assets/c.txt@3", "Assets/a.txt@4"}));
}

TEST_F(ResourceFixture, LoadAskedFromACallbackWaitsForTheNextFrame) {
  assets.Write("Assets/first.txt", "first line");
  assets.Write("Assets/second.bytes", std::string("\x01\x02\x03", 3));
  std::string text;
  std::any seenUserData;
  LoadAssetCallbacks callbacks = Record();
  // Replaces just the success half of Record(), so a failure of first.txt would still land in the
  // log and break the empty check below.
  callbacks.onSuccess = [&](const LoadAssetSuccess& s) {
    text = s.asset.As<TextAsset>()->text;
    seenUserData = s.userData;
    EXPECT_GT(s.duration, 0.0f);
    // Even priority 1000 must not pull this load into the frame that is handing out first.txt.
    resources.LoadAsset("Assets/second.bytes", 1000, Record());
  };
  // The user data is passed as a std::string and not as a literal, because any_cast needs the
  // exact stored type to get it back.
  resources.LoadAsset("Assets/first.txt", 0, callbacks, std::string("mine"));
  world.Step(kFrame);
  EXPECT_EQ(text, "first line");
  EXPECT_EQ(std::any_cast<std::string>(seenUserData), "mine");
  EXPECT_TRUE(log.empty());
  world.Step(kFrame);
  // Asked for during frame 1, completed in frame 2.
  EXPECT_EQ(log, (std::vector<std::string>{"Assets/second.bytes@2"}));
}

TEST_F(ResourceFixture, MissingFileFailsWithOneLineNamingTheAsset) {
  testing::LogCapture capture;
  std::string message;
  LoadAssetStatus status{};
  std::any userData;
  LoadAssetCallbacks callbacks;
  callbacks.onFailure = [&](const LoadAssetFailure& f) {
    message = f.errorMessage;
    status = f.status;
    userData = f.userData;
  };
  callbacks.onSuccess = [&](const LoadAssetSuccess&) { ADD_FAILURE() << "a missing file loaded"; };
  resources.LoadAsset("Assets/Project/Nope.txt", 0, callbacks, 7);
  world.Step(kFrame);
  EXPECT_EQ(status, LoadAssetStatus::NotExist);
  EXPECT_NE(message.find("Assets/Project/Nope.txt"), std::string::npos) << message;
  // any_cast throws on an empty any, so this also fails the test if the failure callback did not
  // run.
  EXPECT_EQ(std::any_cast<int>(userData), 7);
  // The failure is expected in the log once, even though the callback was told about it too.
  EXPECT_EQ(capture.Count("Nope.txt"), 1);
}

TEST_F(ResourceFixture, KindsFollowTheExtensionAndDecodersPlugIn) {
  assets.Write("Assets/icon.png", "PNGDATA");
  assets.Write("Assets/broken.png", "");
  assets.Write("Assets/Knife.prefab", R"({"name": "Knife", "children": [{"name": "Blade"}]})");
  assets.Write("Assets/Main.scene", R"({"scene": "Main", "objects": [{"name": "GameMgr"}]})");

  // Without a renderer a texture arrives as its bytes.
  LoadedAsset raw = resources.LoadAssetNow("Assets/icon.png");
  // The kind comes from the extension while the C++ type says what the asset holds, so a texture
  // can be a BytesAsset.
  ASSERT_TRUE(raw.Is<BytesAsset>());
  EXPECT_EQ(raw.Kind(), "texture");
  EXPECT_EQ(raw.As<BytesAsset>()->bytes.size(), 7u);

  struct FakeTexture {
    int width = 0;
  };
  // Decoders are registered per kind and report failure by filling error and returning an empty
  // asset. This one uses the byte count as the width, so the 7 bytes of PNGDATA give width 7 and
  // show that the file's content reached it.
  resources.Decoders().SetDecoder("texture", [](std::string_view, std::vector<uint8_t>&& bytes, std::string& error) {
    if (bytes.empty()) {
      error = "no pixels";
      return LoadedAsset();
    }
    return LoadedAsset::Of<FakeTexture>("texture", std::make_shared<FakeTexture>(FakeTexture{int(bytes.size())}));
  });
  // The same path was loaded as raw bytes above, so this also shows that the earlier result is not
  // handed out again once a decoder is set.
  ASSERT_TRUE(resources.LoadAssetNow("Assets/icon.png").Is<FakeTexture>());
  EXPECT_EQ(resources.LoadAssetNow("Assets/icon.png").As<FakeTexture>()->width, 7);

  testing::LogCapture capture;
  std::string error;
  // The file exists but is empty, so the failure comes from the decoder and not from the file
  // lookup. The empty kind argument leaves the choice to the extension.
  EXPECT_TRUE(resources.LoadAssetNow("Assets/broken.png", {}, &error).IsEmpty());
  EXPECT_NE(error.find("no pixels"), std::string::npos) << error;
  EXPECT_EQ(capture.Count("broken.png"), 1);

  const LoadedAsset knife = resources.LoadAssetNow("Assets/Knife.prefab");
  ASSERT_TRUE(knife.Is<ObjectTemplate>());
  EXPECT_FALSE(knife.As<ObjectTemplate>()->IsScene());
  // Asked for as the other kind, a template or scene file is refused.
  EXPECT_TRUE(resources.LoadAssetNow("Assets/Main.scene", asset_kind::kTemplate).IsEmpty());
  EXPECT_TRUE(resources.LoadAssetNow("Assets/Main.scene").As<ObjectTemplate>()->IsScene());
  // Any file reads as text when asked so.
  EXPECT_EQ(resources.LoadAssetNow("Assets/icon.png", asset_kind::kText).As<TextAsset>()->text, "PNGDATA");
}

TEST_F(ResourceFixture, CancelledLoadsAndLoadsOfDestroyedOwnersStayQuiet) {
  assets.Write("Assets/a.txt", "a");
  SceneObject& owner = world.CreateObject("Owner");
  LoadAssetCallbacks owned = Record();
  // Ties the callbacks to the owner object, so destroying it is enough to silence the load without
  // a CancelLoad.
  owned.owner = Ref<Object>(static_cast<Object*>(&owner));
  const int cancelled = resources.LoadText("Assets/a.txt", 0, Record());
  resources.LoadText("Assets/a.txt", 0, owned);
  // b.txt is not written on purpose. Its failure proves that the queue was worked through in this
  // step, so the silence of the other two loads means something.
  resources.LoadText("Assets/b.txt", 0, Record());
  EXPECT_TRUE(resources.CancelLoad(cancelled));
  // The id stops naming a pending load once it is cancelled, so a second cancel reports false.
  EXPECT_FALSE(resources.CancelLoad(cancelled));
  // Destroyed objects get nothing more in the frame they are removed at the end of.
  world.Destroy(owner);
  world.Step(kFrame);
  EXPECT_EQ(log, (std::vector<std::string>{"fail Assets/b.txt@1"}));
}

TEST_F(ResourceFixture, SinglePackageUpdatePathAnswersUpToDateInALaterFrame) {
  EXPECT_EQ(resources.GetResourceMode(), ResourceMode::Package);
  // Without an updater the answer is Updated even for a version as high as 12.
  EXPECT_EQ(resources.CheckVersionList(12), CheckVersionListResult::Updated);
  std::vector<std::string> answers;
  resources.InitResources([&] { answers.push_back("init"); });
  resources.CheckResources([&](int moved, int removed, int count, int64_t length, int64_t zipLength) {
    // The sums fold five figures into two numbers, and both are expected to be 0.
    answers.push_back("check " + std::to_string(moved + removed + count) + " " + std::to_string(length + zipLength));
  });
  // Has to come before UpdateVersionList, whose success callback is expected to hand this same
  // text back as its uri.
  resources.SetUpdatePrefixUri("http://cdn.example/res");
  resources.UpdateVersionList(10, 20, 5, 30, {[&](std::string_view, std::string_view uri) {
                                                answers.push_back("list " + std::string(uri));
                                              },
                                              {}});
  resources.UpdateResources([&](std::string_view, bool result) { answers.push_back(result ? "updated" : "failed"); });
  // None of the four calls may answer from inside itself; the answers arrive in the next step, in
  // the order of the calls.
  EXPECT_TRUE(answers.empty());
  world.Step(kFrame);
  EXPECT_EQ(answers, (std::vector<std::string>{"init", "check 0 0", "list http://cdn.example/res", "updated"}));
}

// An updater that downloads "on a thread": reports one file and answers from there.
class ThreadedUpdater final : public ResourceUpdater {
 public:
  // Destroying a std::thread that is still joinable ends the program, and the worker also uses
  // this object, so it is joined first. The check covers an updater whose UpdateResources was not
  // called.
  ~ThreadedUpdater() override {
    if (thread_.joinable()) thread_.join();
  }
  int InternalResourceVersion() const override { return 3; }
  void InitResources(InitResourcesCompleteCallback done) override { done(); }
  // The installed version is fixed at 3, so 4 needs an update and 3 does not.
  CheckVersionListResult CheckVersionList(int latest) override {
    return latest > 3 ? CheckVersionListResult::NeedUpdate : CheckVersionListResult::Updated;
  }
  void UpdateVersionList(const VersionListInfo&, std::string_view, UpdateVersionListCallbacks) override {}
  void CheckResources(CheckResourcesCompleteCallback done) override { done(0, 0, 1, 100, 40); }
  void UpdateResources(std::string_view prefix, ResourceUpdateReporter& reporter,
                       UpdateResourcesCompleteCallback done) override {
    // The prefix is a view that may not outlive the call, so the full uri is built into an owned
    // string before the thread starts. The reporter is captured by reference and must stay alive
    // until the worker is done.
    thread_ = std::thread([&reporter, done, uri = std::string(prefix) + "/Level.dat", this] {
      reporter.Started("Level.dat", uri, 0, 40, 0);
      reporter.Failed("Level.dat", uri, 1, 3, "reset by peer");
      reporter.Succeeded("Level.dat", uri, 100, 40);
      done("", true);
      // Set last, so whoever sees it true knows that the three reports and the completion call
      // have already been made.
      finished = true;
    });
  }
  std::atomic<bool> finished{false};

 private:
  std::thread thread_;
};

TEST_F(ResourceFixture, UpdaterAnswersFromAThreadReachTheMainThreadAsEvents) {
  auto updater = std::make_unique<ThreadedUpdater>();
  // Moving the unique_ptr hands over ownership but leaves the object where it is, so this
  // reference stays valid while the manager keeps the updater.
  ThreadedUpdater& fake = *updater;
  resources.SetUpdater(std::move(updater));
  // 4 is above the fake's 3, which shows that the question is passed on to the updater.
  EXPECT_EQ(resources.CheckVersionList(4), CheckVersionListResult::NeedUpdate);

  std::vector<std::string> seen;
  const std::thread::id main = std::this_thread::get_id();
  struct Sink {
    std::vector<std::string>* seen;
    std::thread::id main;
    // The downcasts in these handlers hold because each one is subscribed to the id of the event
    // type it casts to.
    void Started(Object*, const EventArgs& e) { Add("start " + static_cast<const ResourceUpdateStartedEvent&>(e).Name); }
    void Failed(Object*, const EventArgs& e) {
      Add("fail " + std::to_string(static_cast<const ResourceUpdateFailedEvent&>(e).RetryCount));
    }
    void Succeeded(Object*, const EventArgs& e) {
      Add("ok " + std::to_string(static_cast<const ResourceUpdateSucceededEvent&>(e).CompressedLength));
    }
    void Add(std::string s) {
      // The worker produces the reports, so this check fails if a handler is run directly on that
      // thread.
      EXPECT_EQ(std::this_thread::get_id(), main);
      seen->push_back(std::move(s));
    }
  } sink{&seen, main};
  events.Subscribe(ResourceUpdateStartedEvent::EventId, EventHandler(&sink, &Sink::Started));
  events.Subscribe(ResourceUpdateFailedEvent::EventId, EventHandler(&sink, &Sink::Failed));
  events.Subscribe(ResourceUpdateSucceededEvent::EventId, EventHandler(&sink, &Sink::Succeeded));

  resources.UpdateResources([&](std::string_view, bool result) {
    EXPECT_EQ(std::this_thread::get_id(), main);
    seen.push_back(result ? "done" : "not done");
  });
  while (!fake.finished) std::this_thread::yield();
  // The loop above waits for the worker first, so the whole set of answers is waiting before the
  // first of these steps and the result does not depend on thread timing.
  for (int i = 0; i < 3; ++i) world.Step(kFrame);
  // The completion callback arrives ahead of the events although the worker calls it last, while
  // the events keep their own order. The 1 is the retry count passed to Failed, and the 40 is the
  // compressed length passed to Succeeded.
  EXPECT_EQ(seen, (std::vector<std::string>{"done", "start Level.dat", "fail 1", "ok 40"}));
}

TEST(ResourceTypes, ModeAndBudgetComeFromSceneData) {
  ComponentTypes types;
  // The types must be registered before the cache meets a component named ResourceManager in the
  // JSON.
  RegisterResourceTypes(types);
  TemplateCache cache(types, nullptr);
  auto loaded = cache.LoadText("Assets/Resource.prefab", R"({"name": "Resource", "components": [
      {"type": "ResourceManager", "resourceMode": "Updatable", "loadsPerFrame": 4}]})");
  ASSERT_TRUE(loaded);
  World world;
  const auto* manager = Instantiate(*loaded.Value(), world)->GetComponent<ResourceManager>();
  ASSERT_NE(manager, nullptr);
  // The mode is written as a name in the data and must arrive as the enum value.
  EXPECT_EQ(manager->GetResourceMode(), ResourceMode::Updatable);
  EXPECT_EQ(manager->loadsPerFrame, 4);
}

}  // namespace
}  // namespace carvex
