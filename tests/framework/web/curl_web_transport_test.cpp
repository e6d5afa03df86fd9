// Web requests over curl against a loopback server: a body arrives, a 404 and a refused
// connection fail with the request's user data, a slow answer times out — and every event is
// delivered on the main thread from the frame update.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/scene/world.h"
#include "framework/event/event_pool.h"
#include "framework/event/web_request_events.h"
#include "framework/misc/web_request_service.h"
#include "framework/web/curl_web_transport.h"

namespace carvex {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// A port nothing listens on: bound once to get it from the system, then closed.
int ClosedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

struct WebFixture : ::testing::Test {
  httplib::Server server;
  std::thread serverThread;
  int port = 0;
  std::mutex slowMutex;
  std::condition_variable slowRelease;
  bool released = false;

  World world;
  EventPool& events = world.CreateObject("Event").AddComponent<EventPool>();
  WebRequestService& web = world.CreateObject("WebRequest").AddComponent<WebRequestService>();
  std::vector<std::string> results;
  const std::thread::id mainThread = std::this_thread::get_id();

  void SetUp() override {
    server.Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("hi there", "text/plain"); });
    server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content("got " + req.body, "text/plain");
    });
    server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(slowMutex);
      slowRelease.wait_for(lock, std::chrono::seconds(5), [this] { return released; });
      res.set_content("late", "text/plain");
    });
    port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    serverThread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    web.concurrentRequests = 4;
    web.SetTransport(std::make_unique<CurlWebTransport>());
    events.Subscribe(WebRequestSucceededEvent::EventId, EventHandler(this, &WebFixture::OnSuccess));
    events.Subscribe(WebRequestFailedEvent::EventId, EventHandler(this, &WebFixture::OnFailure));
  }
  void TearDown() override {
    // Closes curl's kept-alive connections first, so the server's workers are not left waiting
    // on them while it stops.
    web.SetTransport(nullptr);
    {
      std::lock_guard lock(slowMutex);
      released = true;
    }
    slowRelease.notify_all();
    server.stop();
    if (serverThread.joinable()) serverThread.join();
  }

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

  void OnSuccess(Object*, const EventArgs& e) {
    EXPECT_EQ(std::this_thread::get_id(), mainThread);
    const auto& ok = static_cast<const WebRequestSucceededEvent&>(e);
    results.push_back(std::any_cast<std::string>(ok.UserData) + " ok " +
                      std::string(ok.ResponseBytes.begin(), ok.ResponseBytes.end()));
  }
  void OnFailure(Object*, const EventArgs& e) {
    EXPECT_EQ(std::this_thread::get_id(), mainThread);
    const auto& failed = static_cast<const WebRequestFailedEvent&>(e);
    results.push_back(std::any_cast<std::string>(failed.UserData) + " failed " + failed.ErrorMessage);
  }

  // Steps frames (with a little real time for the transfers) until `count` results are in.
  void StepUntil(size_t count) {
    for (int i = 0; i < 2000 && results.size() < count; ++i) {
      world.Step(kFrame);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
};

TEST_F(WebFixture, BodiesArriveAndErrorStatusesFailWithTheUserData) {
  web.AddWebRequest(Url("/hello"), std::string("get"));
  const std::string body = "version=3";
  web.AddWebRequest(Url("/echo"), std::string("post"), std::vector<uint8_t>(body.begin(), body.end()));
  web.AddWebRequest(Url("/missing"), std::string("absent"));
  StepUntil(3);
  std::sort(results.begin(), results.end());
  EXPECT_EQ(results, (std::vector<std::string>{"absent failed HTTP 404", "get ok hi there", "post ok got version=3"}));
}

TEST_F(WebFixture, RefusedConnectionFails) {
  web.AddWebRequest("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/hello", std::string("closed"));
  StepUntil(1);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].rfind("closed failed ", 0), 0u) << results[0];
  EXPECT_NE(results[0].find("onnect"), std::string::npos) << results[0];
}

TEST_F(WebFixture, FramesRunningFasterThanRealTimeDoNotTimeARequestOut) {
  // A headless run steps far faster than real time: two seconds of frames pass in a moment.
  web.timeout = 1.0f;
  web.AddWebRequest(Url("/slow"), std::string("slow"));
  for (int i = 0; i < 120; ++i) world.Step(kFrame);
  EXPECT_TRUE(results.empty());
  {
    std::lock_guard lock(slowMutex);
    released = true;
  }
  slowRelease.notify_all();
  StepUntil(1);
  EXPECT_EQ(results, (std::vector<std::string>{"slow ok late"}));
}

TEST_F(WebFixture, SlowAnswerTimesOutAndIsGivenUp) {
  web.timeout = 0.25f;  // wall-clock seconds
  web.AddWebRequest(Url("/slow"), std::string("slow"));
  StepUntil(1);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].rfind("slow failed timed out", 0), 0u) << results[0];
  // Nothing more arrives for the abandoned request once the server answers.
  {
    std::lock_guard lock(slowMutex);
    released = true;
  }
  slowRelease.notify_all();
  for (int i = 0; i < 20; ++i) {
    world.Step(kFrame);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(results.size(), 1u);
  EXPECT_EQ(static_cast<CurlWebTransport*>(web.Transport())->ActiveCount(), 0u);
}

}  // namespace
}  // namespace carvex
