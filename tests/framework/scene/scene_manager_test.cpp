// The scene manager: additive loads over later frames with progress and dependency events,
// unloads with their callbacks and events, the loaded list, and refused requests.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/paths.h"
#include "engine/scene/world.h"
#include "framework/event/event_pool.h"
#include "framework/event/scene_events.h"
#include "framework/resource/resource_manager.h"
#include "framework/scene/scene_manager.h"
#include "framework/scene/scene_unload_events.h"
#include "support/log_capture.h"

namespace carvex {
namespace {

// Runs a scene manager inside a real World whose assets are small JSON files written to a
// temporary folder. The fixture subscribes one handler to six scene events and turns each
// delivered event into a line of text in `seen`, so a test can compare a whole run with a list of
// strings. A request starts the work, and its results show up as the test steps the world. The
// frame numbers in those strings depend on the order in which the fixture creates its components
// and on how many frames have been stepped.
constexpr double kFrame = 1.0 / 60.0;
constexpr const char* kLevel = "Assets/Project/Scenes/Level.scene";

struct SceneFixture : ::testing::Test {
  // mkdtemp overwrites the X characters in place, so it needs a writable string and not a literal.
  std::string root = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "carvex-scenes-XXXXXX").string();
    return std::string(mkdtemp(pattern.data()));
  }();
  // Read before SetUp changes the asset root, so TearDown can put the old one back for tests that
  // run later in the same process.
  std::string previousRoot = Paths::AssetRoot();
  World world;
  // Keep the pool ahead of the scene manager: an event raised while the manager updates then waits
  // for the pool's turn in the next frame. Swapping the two would shift the "@" numbers the tests
  // expect.
  EventPool& events = world.CreateObject("Event").AddComponent<EventPool>();
  ResourceManager& resources = world.CreateObject("Resource").AddComponent<ResourceManager>();
  SceneManager& scenes = world.CreateObject("Scene").AddComponent<SceneManager>();
  std::vector<std::string> seen;  ///< every scene event, with the frame it was delivered in

  void SetUp() override {
    Paths::SetAssetRoot(root);
    // Three template references but two distinct templates, since Table is used twice. That is why
    // the dependency events count to 2 and not to 3.
    Write(kLevel, R"({
      "scene": "Level",
      "objects": [
        {"name": "Row", "children": [{"template": "Assets/Project/Prefabs/Table.prefab"}]},
        {"template": "Assets/Project/Prefabs/Knife.prefab"},
        {"template": "Assets/Project/Prefabs/Table.prefab", "name": "Finish"}
      ]
    })");
    Write("Assets/Project/Prefabs/Table.prefab", R"({"name": "Table", "children": [{"name": "Top"}]})");
    Write("Assets/Project/Prefabs/Knife.prefab", R"({"name": "Knife"})");
    events.Subscribe(SceneLoadedEvent::EventId, EventHandler(this, &SceneFixture::OnEvent));
    events.Subscribe(SceneLoadFailedEvent::EventId, EventHandler(this, &SceneFixture::OnEvent));
    events.Subscribe(SceneLoadProgressEvent::EventId, EventHandler(this, &SceneFixture::OnEvent));
    events.Subscribe(SceneDependencyLoadedEvent::EventId, EventHandler(this, &SceneFixture::OnEvent));
    events.Subscribe(SceneUnloadedEvent::EventId, EventHandler(this, &SceneFixture::OnEvent));
    events.Subscribe(SceneUnloadFailedEvent::EventId, EventHandler(this, &SceneFixture::OnEvent));
  }
  void TearDown() override {
    Paths::SetAssetRoot(previousRoot);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  void Write(const std::string& assetPath, const std::string& content) {
    const std::filesystem::path file = std::filesystem::path(root) / assetPath;
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of the statement, so the content is flushed before
    // anything loads the file.
    std::ofstream(file, std::ios::binary) << content;
  }
  void OnEvent(Object*, const EventArgs& e) {
    const std::string frame = "@" + std::to_string(world.GetTime().FrameCount());
    // The cast throws std::bad_any_cast for anything but a std::string, so tests wrap their user
    // data in std::string(...) and do not pass a bare literal. A request without user data adds
    // nothing to the line.
    const std::string user = e.UserData.has_value() ? " " + std::any_cast<std::string>(e.UserData) : "";
    if (e.Id() == SceneLoadedEvent::EventId) {
      seen.push_back("loaded " + static_cast<const SceneLoadedEvent&>(e).SceneAssetName + user + frame);
    } else if (e.Id() == SceneLoadFailedEvent::EventId) {
      const auto& f = static_cast<const SceneLoadFailedEvent&>(e);
      // The two failure lines carry no frame number, unlike the loaded, progress and unloaded
      // ones.
      seen.push_back("load failed " + f.SceneAssetName + user + ": " + f.ErrorMessage);
    } else if (e.Id() == SceneLoadProgressEvent::EventId) {
      // to_string gives six decimals, so 0.25 becomes "0.250000" and the first four characters
      // leave "0.25".
      seen.push_back("progress " + std::to_string(static_cast<const SceneLoadProgressEvent&>(e).Progress).substr(0, 4) + frame);
    } else if (e.Id() == SceneDependencyLoadedEvent::EventId) {
      const auto& d = static_cast<const SceneDependencyLoadedEvent&>(e);
      seen.push_back("dependency " + d.DependencyAssetName.substr(d.DependencyAssetName.rfind('/') + 1) + " " +
                     std::to_string(d.LoadedCount) + "/" + std::to_string(d.TotalCount));
    } else if (e.Id() == SceneUnloadedEvent::EventId) {
      seen.push_back("unloaded " + static_cast<const SceneUnloadedEvent&>(e).SceneAssetName + user + frame);
    } else {
      seen.push_back("unload failed " + static_cast<const SceneUnloadFailedEvent&>(e).SceneAssetName + user);
    }
  }
  void StepFrames(int n) {
    for (int i = 0; i < n; ++i) world.Step(kFrame);
  }
};

TEST_F(SceneFixture, LoadReportsProgressAndEachTemplateThenBuildsTheScene) {
  EXPECT_TRUE(scenes.LoadScene(kLevel, 0, std::string("change")));
  EXPECT_TRUE(scenes.SceneIsLoading(kLevel));
  // The refused request returns false and is also reported by an event, while the first one
  // carries on. It passed no user data, so its line lacks "change".
  EXPECT_FALSE(scenes.LoadScene(kLevel));  // once is enough
  StepFrames(5);
  // Frame 1 reads the file, frame 2 the two templates, frame 3 builds; the event pool (made
  // first) delivers each in the frame after.
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "progress 0.25@2", "load failed Assets/Project/Scenes/Level.scene: the scene is already loading",
                      "dependency Table.prefab 1/2", "progress 0.50@3", "dependency Knife.prefab 2/2",
                      "progress 0.75@3", "progress 1.00@4", "loaded Assets/Project/Scenes/Level.scene change@4"}));
  EXPECT_FALSE(scenes.SceneIsLoading(kLevel));
  EXPECT_TRUE(scenes.SceneIsLoaded(kLevel));
  EXPECT_EQ(scenes.GetLoadedSceneAssetNames(), std::vector<std::string>{kLevel});
  ASSERT_NE(scenes.GetLoadedScene(kLevel), nullptr);
  EXPECT_EQ(scenes.GetLoadedScene(kLevel)->Name(), "Level");
  // A template placed as a child keeps its own name and children. "Finish" below is the same
  // template with its name overridden by the scene file.
  EXPECT_NE(world.Find("Row/Table/Top"), nullptr);
  EXPECT_NE(world.Find("Finish"), nullptr);
  EXPECT_NE(world.Find("Knife"), nullptr);
}

TEST_F(SceneFixture, UnloadRemovesTheObjectsThenReports) {
  scenes.LoadScene(kLevel);
  StepFrames(4);
  // Four frames are enough for the loaded event to arrive, so clearing here leaves the unload
  // lines alone in the list.
  seen.clear();
  std::vector<std::string> callbacks;
  UnloadSceneCallbacks report{
      [&](std::string_view name, const std::any& user) {
        // The comparison prints as 0 or 1, so the text records whether Knife still existed when
        // the callback ran. The expected "objects 0" proves that removal comes before the report.
        callbacks.push_back(std::string(name) + " " + std::any_cast<std::string>(user) + " objects " +
                            std::to_string(world.Find("Knife") != nullptr));
      },
      [&](std::string_view, std::string_view message, const std::any&) { callbacks.push_back(std::string(message)); }};
  EXPECT_TRUE(scenes.UnloadScene(kLevel, report, std::string("bye")));
  EXPECT_TRUE(scenes.SceneIsUnloading(kLevel));
  // The name leaves the loaded list as soon as the unload is accepted, frames before the success
  // callback runs.
  EXPECT_TRUE(scenes.GetLoadedSceneAssetNames().empty());
  EXPECT_TRUE(callbacks.empty());
  EXPECT_FALSE(scenes.UnloadScene(kLevel, report));  // already unloading
  StepFrames(3);  // frame 5 removes the objects, 6 reports, 7 delivers the event
  EXPECT_EQ(callbacks, (std::vector<std::string>{"the scene is already unloading",
                                                 std::string(kLevel) + " bye objects 0"}));
  // The refused second unload had no user data, so its line ends at the name. The frame is 7
  // because four frames were stepped for the load and three here.
  EXPECT_EQ(seen, (std::vector<std::string>{"unload failed Assets/Project/Scenes/Level.scene",
                                            "unloaded Assets/Project/Scenes/Level.scene bye@7"}));
  EXPECT_FALSE(scenes.SceneIsUnloading(kLevel));
  // Loaded again from scratch.
  EXPECT_TRUE(scenes.LoadScene(kLevel));
  StepFrames(4);
  EXPECT_TRUE(scenes.SceneIsLoaded(kLevel));
}

TEST_F(SceneFixture, MissingOrBrokenScenesFailWithAReason) {
  Write("Assets/Project/Scenes/Holes.scene", R"({"objects": [{"template": "Assets/Project/Prefabs/Gone.prefab"}]})");
  Write("Assets/Project/Scenes/Bad.scene", R"({"objects": [)");
  struct Case {
    const char* asset;
    const char* reason;
  };
  const Case cases[] = {
      {"Assets/Project/Scenes/Nowhere.scene", "does not exist"},
      {"Assets/Project/Scenes/Holes.scene", "template 'Assets/Project/Prefabs/Gone.prefab'"},
      {"Assets/Project/Scenes/Bad.scene", "Bad.scene:1"},
  };
  testing::LogCapture capture;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asset);
    seen.clear();
    // Even a scene file that does not exist is accepted here; the failure arrives later as an
    // event.
    EXPECT_TRUE(scenes.LoadScene(c.asset, 0, std::string("try")));
    StepFrames(4);
    // Stops the test before back() is called on an empty list.
    ASSERT_FALSE(seen.empty());
    const std::string& last = seen.back();
    // rfind with position 0 matches only at the start, so this is a prefix check. The reason is
    // looked for separately, as a fragment of the message.
    EXPECT_EQ(last.rfind(std::string("load failed ") + c.asset + " try: ", 0), 0u) << last;
    EXPECT_NE(last.find(c.reason), std::string::npos) << last;
    EXPECT_FALSE(scenes.SceneIsLoading(c.asset));
    EXPECT_FALSE(scenes.SceneIsLoaded(c.asset));
  }
  EXPECT_TRUE(scenes.GetLoadedSceneAssetNames().empty());
}

}  // namespace
}  // namespace carvex
