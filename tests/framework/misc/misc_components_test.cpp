/*
 * Exercises the smaller framework components: their lookup through the registry, prioritised web
 * requests, the data node tree and the config store. The web tests put a scripted transport behind
 * WebRequestService and step the world. The service begins and polls requests on it, then reports
 * through the event pool to the fixture's handlers, which turn each outcome into one line of text.
 * The tree and config tests call their component directly and need no frames.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/scene/world.h"
#include "framework/event/event_pool.h"
#include "framework/event/web_request_events.h"
#include "framework/misc/config_store.h"
#include "framework/misc/data_node_tree.h"
#include "framework/misc/debug_panel.h"
#include "framework/misc/download_service.h"
#include "framework/misc/network_service.h"
#include "framework/misc/object_pool_service.h"
#include "framework/misc/state_machine_manager.h"
#include "framework/misc/web_request_service.h"
#include "framework/registry/component_registry.h"
#include "support/log_capture.h"

namespace carvex {
namespace {

constexpr double kFrame = 1.0 / 60.0;

TEST(MiscComponents, EachRegistersForLookup) {
  World world;
  // All eight components sit on one object, so lookup has to tell them apart by type and not by
  // object.
  SceneObject& root = world.CreateObject("Framework");
  auto* config = &root.AddComponent<ConfigStore>();
  auto* nodes = &root.AddComponent<DataNodeTree>();
  auto* debug = &root.AddComponent<DebugPanel>();
  auto* fsm = &root.AddComponent<StateMachineManager>();
  auto* network = &root.AddComponent<NetworkService>();
  auto* pools = &root.AddComponent<ObjectPoolService>();
  auto* download = &root.AddComponent<DownloadService>();
  auto* web = &root.AddComponent<WebRequestService>();
  const ComponentRegistry& r = ComponentRegistry::Of(world);
  EXPECT_EQ(r.Get<ConfigStore>(), config);
  EXPECT_EQ(r.Get<DataNodeTree>(), nodes);
  EXPECT_EQ(r.Get<DebugPanel>(), debug);
  EXPECT_EQ(r.Get<StateMachineManager>(), fsm);
  EXPECT_EQ(r.Get<NetworkService>(), network);
  EXPECT_EQ(r.Get<ObjectPoolService>(), pools);
  EXPECT_EQ(r.Get<DownloadService>(), download);
  EXPECT_EQ(r.Get<WebRequestService>(), web);
  world.Step(kFrame);
  // Nothing has reported any bytes, so the speed after a frame is exactly zero.
  EXPECT_EQ(download->CurrentSpeed(), 0.0f);
}

// Answers each request on its second poll: success with the address as body, unless the address
// contains "fail".
class FakeTransport : public WebTransport {
 public:
  // Not owned. The vector belongs to the test, which can still read the order of Begin calls after
  // the transport has been moved into the service.
  std::vector<std::string>* begun;
  explicit FakeTransport(std::vector<std::string>* log) : begun(log) {}
  void Begin(int id, std::string_view uri, std::span<const uint8_t>) override {
    begun->push_back(std::string(uri));
    polls_[id] = {std::string(uri), 0};
  }
  bool Poll(int id, WebResponse& out) override {
    // The binding refers into the map, so the increment below is kept until the next poll of the
    // same id.
    auto& [uri, n] = polls_[id];
    // The first poll raises the count to 1 and answers no; the second reaches 2 and gives the
    // result. Requests therefore stay open across polls.
    if (++n < 2) return false;
    out.success = uri.find("fail") == std::string::npos;
    if (out.success) out.bytes.assign(uri.begin(), uri.end());
    else out.errorMessage = "HTTP 404";
    return true;
  }
  void Abort(int) override {}

 private:
  std::map<int, std::pair<std::string, int>> polls_;
};

// Collects one line per finished request. The handlers read UserData with any_cast to std::string,
// which throws for any other type, so the tests must pass std::string values and not bare
// literals.
struct WebFixture : ::testing::Test {
  World world;
  EventPool& events = world.CreateObject("Event").AddComponent<EventPool>();
  WebRequestService& web = world.CreateObject("WebRequest").AddComponent<WebRequestService>();
  std::vector<std::string> results;
  void OnSuccess(Object*, const EventArgs& e) {
    const auto& ok = static_cast<const WebRequestSucceededEvent&>(e);
    results.push_back("ok " + std::string(ok.ResponseBytes.begin(), ok.ResponseBytes.end()) + " " +
                      std::any_cast<std::string>(ok.UserData));
  }
  void OnFailure(Object*, const EventArgs& e) {
    const auto& bad = static_cast<const WebRequestFailedEvent&>(e);
    results.push_back("fail " + bad.Uri + " " + bad.ErrorMessage + " " +
                      std::any_cast<std::string>(bad.UserData));
  }
  void SetUp() override {
    // Subscribed before any request is added, so that even an immediate failure is recorded.
    events.Subscribe(WebRequestSucceededEvent::EventId, EventHandler(this, &WebFixture::OnSuccess));
    events.Subscribe(WebRequestFailedEvent::EventId, EventHandler(this, &WebFixture::OnFailure));
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(kFrame);
  }
};

TEST_F(WebFixture, RequestsRunByPriorityAndReportWithTheirUserData) {
  std::vector<std::string> begun;
  web.SetTransport(std::make_unique<FakeTransport>(&begun));
  // Added first but without a priority, so it must finish behind the two requests of priority 5;
  // those two keep the order in which they were added.
  web.AddWebRequest("http://a/low", std::string("u1"));
  web.AddWebRequest("http://a/fail", std::string("u2"), {}, 5);
  web.AddWebRequest("http://a/high", std::string("u3"), {}, 5);
  // An empty address is refused with id 0 and does not join the queue, which is why three requests
  // are waiting and not four.
  EXPECT_EQ(web.AddWebRequest("", std::string("nothing")), 0);
  EXPECT_EQ(web.WaitingCount(), 3u);
  // Leaves room for three requests of two polls each and for their queued events to be delivered.
  Frames(12);
  EXPECT_EQ(begun, (std::vector<std::string>{"http://a/fail", "http://a/high", "http://a/low"}));
  EXPECT_EQ(results, (std::vector<std::string>{"fail http://a/fail HTTP 404 u2",
                                               "ok http://a/high u3", "ok http://a/low u1"}));
}

TEST_F(WebFixture, WithoutATransportEveryRequestFailsWithItsUserData) {
  web.AddWebRequest("http://version/check", std::string("procedure"));
  // Two frames are enough for the failure to be noticed and its event delivered.
  Frames(2);
  EXPECT_EQ(results, std::vector<std::string>{
                         "fail http://version/check no web transport is installed procedure"});
}

TEST(DataNodeTree, RemovingANodeRemovesItsSubtreeOnly) {
  World world;
  auto& tree = world.CreateObject("DataNode").AddComponent<DataNodeTree>();
  tree.SetData("a.b", 1);
  tree.SetData("a.b.c", 2);
  tree.SetData("a!x", 3);  // sorts between "a" and "a.b"
  tree.SetData("ab", 4);
  // No value was ever set on "a"; it exists because "a.b" was set below it.
  EXPECT_TRUE(tree.HasNode("a"));
  EXPECT_EQ(tree.GetData<int>("a.b.c", 0), 2);
  EXPECT_TRUE(tree.RemoveNode("a"));
  EXPECT_FALSE(tree.HasNode("a.b.c"));
  // '!' sorts before '.', so in name order "a!x" stands between the parent and its children.
  // Removal must neither take it along nor stop at it.
  EXPECT_EQ(tree.GetData<int>("a!x", 0), 3);
  EXPECT_EQ(tree.GetData<int>("ab", 0), 4);
  // What remains is "a!x" and "ab"; the latter shares the first letter but is not below "a".
  EXPECT_EQ(tree.NodeCount(), 2u);
}

TEST(ConfigStore, ParsesNameValueLinesAndReadsThemTyped) {
  testing::LogCapture logs;
  World world;
  auto& config = world.CreateObject("Config").AddComponent<ConfigStore>();
  // Three lines yield a pair: Speed, with spaces around the sign, Lives and Sound. The comment,
  // the line without '=' and the blank line do not count.
  EXPECT_EQ(config.Parse("# game\nSpeed = 2.5\nLives=3\nnot a pair\nSound=true\n\n"), 3);
  EXPECT_EQ(config.GetFloat("Speed"), 2.5f);
  EXPECT_EQ(config.GetInt("Lives"), 3);
  EXPECT_TRUE(config.GetBool("Sound"));
  // The value 2.5 is present but does not read as an integer, so the caller's fallback is returned
  // instead of a truncated 2.
  EXPECT_EQ(config.GetInt("Speed", -1), -1);  // not an integer
  EXPECT_EQ(logs.Count("ConfigStore"), 2);
}

}  // namespace
}  // namespace carvex
