/*
 * Checks the way a message takes from the host into game code. Send may be called from any thread
 * and only queues; the message system empties the queue on the main thread during a world step,
 * finds the object by name and hands the text to the handlers registered there for that method.
 * The tests cover order, limits, wrong names, and handlers that send, register or unregister while
 * a message is being delivered. The last two look at the recording host and its argument list
 * without a world.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/host/host_message_receiver.h"
#include "engine/host/host_message_system.h"
#include "engine/host/recording_host_bridge.h"
#include "engine/scene/world.h"
#include "support/log_capture.h"

namespace carvex {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// Registers one method on its object and records what arrives, and on which thread.
class Listener : public Component {
 public:
  // The name has to be set here, because OnCreated already registers with it.
  explicit Listener(std::string method) : method_(std::move(method)) {}
  std::vector<std::string> got;
  std::vector<std::thread::id> threads;
  // Runs after the text is recorded, still inside the delivery, so a test can send or change
  // handlers at that moment.
  std::function<void(const std::string&)> also;

 protected:
  void OnCreated() override {
    // The component is passed as the owner of the handler. Delivery depends on it: a disabled or
    // destroyed owner gets nothing.
    HostMessageReceiver::Of(GetObject()).Register(method_, *this, [this](const std::string& t) {
      got.push_back(t);
      threads.push_back(std::this_thread::get_id());
      if (also) also(t);
    });
  }

 private:
  std::string method_;
};

// The host comes first so that it outlives the world, whose message system works with it.
// Listeners belong to the world; the references returned here end with their component or object.
struct HostWorld {
  RecordingHostBridge host;
  World world;
  HostWorld() { world.AddSystem<HostMessageSystem>(host); }
  Listener& AddListener(const std::string& object, const std::string& method) {
    return world.CreateObject(object).AddComponent<Listener>(method);
  }
};

TEST(HostMessages, FromManyThreadsDeliveredOnMainThreadAtNextFrameInOrder) {
  HostWorld w;
  Listener& ads = w.AddListener("AdManager", "OnVideoAdReward");
  constexpr int kThreads = 4, kEach = 50;
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value, since the loop variable changes while the threads
    // run.
    posters.emplace_back([&w, t] {
      for (int i = 0; i < kEach; ++i)
        w.host.Send("AdManager", "OnVideoAdReward", std::to_string(t) + "#" + std::to_string(i));
    });
  }
  // Joining first makes the count below exact: 4 threads with 50 messages each leave 200 waiting.
  for (auto& p : posters) p.join();
  EXPECT_TRUE(ads.got.empty()) << "nothing reaches game code before the next frame";
  EXPECT_EQ(w.host.Messages().Pending(), size_t{kThreads * kEach});

  w.world.Step(kFrame);
  ASSERT_EQ(ads.got.size(), size_t{kThreads * kEach});
  for (auto id : ads.threads) EXPECT_EQ(id, std::this_thread::get_id());
  // Each thread's messages keep their order.
  std::vector<int> next(kThreads, 0);
  // Threads may interleave freely, so only the order within each one is checked. For "2#7", t is 2
  // and next[2] must be 7 at that point.
  for (const std::string& text : ads.got) {
    const int t = std::stoi(text.substr(0, text.find('#')));
    EXPECT_EQ(text, std::to_string(t) + "#" + std::to_string(next[t]));
    ++next[t];
  }
  EXPECT_EQ(w.host.Messages().Pending(), 0u);
}

// Three messages fail in three ways: no such object, a receiver without that method, and an object
// without a receiver. The valid one is sent last to show that the drops before it do not stop the
// delivery.
TEST(HostMessages, UnknownObjectOrMethodIsLoggedOnceAndDropped) {
  HostWorld w;
  Listener& ads = w.AddListener("AdManager", "OnVideoAdReward");
  w.world.CreateObject("Plain");  // an object without a receiver
  testing::LogCapture log;
  w.host.Send("Nobody", "OnVideoAdReward", "0#1#WinForm");
  w.host.Send("AdManager", "OnSomethingElse", "x");
  w.host.Send("Plain", "OnVideoAdReward", "y");
  w.host.Send("AdManager", "OnVideoAdReward", "0#1#SkinForm");
  w.world.Step(kFrame);
  EXPECT_EQ(ads.got, (std::vector<std::string>{"0#1#SkinForm"}));
  EXPECT_EQ(log.Count("unknown object 'Nobody'"), 1);
  EXPECT_EQ(log.Count("no method 'OnSomethingElse'"), 1);
  EXPECT_EQ(log.Count("'Plain': no method 'OnVideoAdReward'"), 1);
  EXPECT_EQ(log.Lines().size(), 3u);
}

TEST(HostMessages, HugeNamesAreQuotedShortInTheWarning) {
  HostWorld w;
  testing::LogCapture log;
  w.host.Send(std::string(200000, 'o'), std::string(100000, 'm'), "text");
  w.world.Step(kFrame);
  ASSERT_EQ(log.Lines().size(), 1u);
  // The two names alone are 300000 bytes, so staying under 600 means that both were shortened; the
  // warning still gives their full lengths.
  EXPECT_LT(log.Lines()[0].text.size(), 600u);
  EXPECT_EQ(log.Count("(200000 bytes)"), 1);
  EXPECT_EQ(log.Count("(100000 bytes)"), 1);
}

// A host that messages in a loop: the queue keeps at most its capacity (and its bytes), drops the
// rest with a count that the next frame reports, and takes messages again once it was emptied.
TEST(HostMessages, TheQueueIsBoundedAndCountsWhatItDrops) {
  HostWorld w;
  Listener& ads = w.AddListener("AdManager", "OnVideoAdReward");
  testing::LogCapture log;
  for (size_t i = 0; i < HostMessageQueue::kCapacity + 500; ++i) w.host.Send("AdManager", "OnVideoAdReward", "0#1#x");
  EXPECT_EQ(w.host.Messages().Pending(), HostMessageQueue::kCapacity);
  // The queue is full already, so this Post fails as well and becomes drop 501 after the 500
  // above.
  EXPECT_FALSE(w.host.Messages().Post("AdManager", "OnVideoAdReward", std::string(HostMessageQueue::kMaxMessageBytes, 'x')));
  w.world.Step(kFrame);
  EXPECT_EQ(ads.got.size(), HostMessageQueue::kCapacity);
  EXPECT_EQ(log.Count("host messages: 501 dropped in one frame"), 1);
  // The count of drops is reported with the step that empties the queue; from then on there is
  // room again.
  w.host.Send("AdManager", "OnVideoAdReward", "0#1#after");
  w.world.Step(kFrame);
  EXPECT_EQ(ads.got.back(), "0#1#after");

  // Few large messages fill the bytes before the count.
  const std::string big(HostMessageQueue::kMaxMessageBytes - 100, 'b');
  size_t taken = 0;
  while (w.host.Messages().Post("AdManager", "OnVideoAdReward", big)) ++taken;
  // The text is 100 bytes under the message limit, which leaves room for the 24 bytes of the two
  // names. The quotient holds as long as the slack of all the messages taken together stays
  // smaller than one more message.
  EXPECT_EQ(taken, HostMessageQueue::kMaxWaitingBytes / HostMessageQueue::kMaxMessageBytes);
}

TEST(HostMessages, MessageSentDuringDeliveryWaitsForTheNextFrame) {
  HostWorld w;
  Listener& a = w.AddListener("A", "Ping");
  // Answers the first text alone; replying to every text would send a new message each frame. The
  // reply must wait for the second step, otherwise a handler that always answers could keep one
  // frame busy forever.
  a.also = [&](const std::string& t) {
    if (t == "first") w.host.Send("A", "Ping", "second");
  };
  w.host.Send("A", "Ping", "first");
  w.world.Step(kFrame);
  EXPECT_EQ(a.got, (std::vector<std::string>{"first"}));
  w.world.Step(kFrame);
  EXPECT_EQ(a.got, (std::vector<std::string>{"first", "second"}));
}

TEST(HostMessages, OnlyLiveActiveOwnersReceive) {
  HostWorld w;
  SceneObject& obj = w.world.CreateObject("AdManager");
  // Two owners may register the same method on one object, and each gets every message.
  auto& first = obj.AddComponent<Listener>("OnVideoAdReward");
  auto& second = obj.AddComponent<Listener>("OnVideoAdReward");
  w.host.Send("AdManager", "OnVideoAdReward", "both");
  w.world.Step(kFrame);
  EXPECT_EQ(first.got.size(), 1u);
  EXPECT_EQ(second.got.size(), 1u);

  second.SetEnabled(false);
  w.host.Send("AdManager", "OnVideoAdReward", "enabled only");
  w.world.Step(kFrame);
  EXPECT_EQ(first.got.back(), "enabled only");
  EXPECT_EQ(second.got.size(), 1u);

  // A destroyed owner's handler is dropped; the message then has no method on the object.
  w.world.Destroy(static_cast<Component*>(&first));
  w.world.Step(kFrame);
  testing::LogCapture log;
  w.host.Send("AdManager", "OnVideoAdReward", "nobody left");
  w.world.Step(kFrame);
  // The second listener is still disabled, so the message counts as having no method although one
  // handler is registered. That handler is the 1 in the count below: disabling skips it,
  // destroying removes it.
  EXPECT_EQ(log.Count("no method 'OnVideoAdReward'"), 1);
  EXPECT_EQ(obj.GetComponent<HostMessageReceiver>()->HandlerCount(), 1u);

  // An inactive object cannot be found by name, like any other lookup.
  obj.SetActive(false);
  w.host.Send("AdManager", "OnVideoAdReward", "asleep");
  w.world.Step(kFrame);
  EXPECT_EQ(log.Count("unknown object 'AdManager'"), 1);
}

TEST(HostMessages, HandlersMayRegisterAndUnregisterWhileDelivering) {
  HostWorld w;
  SceneObject& obj = w.world.CreateObject("Obj");
  auto& a = obj.AddComponent<Listener>("M");
  auto& b = obj.AddComponent<Listener>("M");
  auto& receiver = HostMessageReceiver::Of(obj);
  std::vector<std::string> late;
  // The first listener registered earlier and so runs earlier, which lets it change the list while
  // the delivery is still going through it.
  a.also = [&](const std::string&) {
    receiver.Unregister(b);  // b is later in the list: it must not run
    receiver.Register("M", a, [&](const std::string& t) { late.push_back(t); });
  };
  w.host.Send("Obj", "M", "1");
  w.world.Step(kFrame);
  EXPECT_EQ(a.got.size(), 1u);
  EXPECT_TRUE(b.got.empty());
  EXPECT_TRUE(late.empty()) << "a handler added during delivery waits for the next message";
  // Without this, the second message would register another late handler.
  a.also = nullptr;
  w.host.Send("Obj", "M", "2");
  w.world.Step(kFrame);
  EXPECT_EQ(late, (std::vector<std::string>{"2"}));
}

TEST(RecordingHost, RecordsCallsAndAnswersSetResults) {
  RecordingHostBridge host;
  // The result is set by method name alone, without a class. A method with no result set answers
  // nullopt but is still recorded.
  host.SetResult("customMethodByString", "B");
  const std::string placement = "全屏展示胜利";
  host.Call("com/carvex/game/JniService", "showAd", {3, placement, 0, 0});
  host.Call("com/carvex/game/JniService", "vibrate", {100});
  EXPECT_EQ(host.CallString("com/carvex/game/JniService", "customMethodByString", {"getUIType"}),
            "B");
  EXPECT_EQ(host.CallString("x/Toolbox", "getPackageName", {HostActivity{}}), std::nullopt);
  // Calls are listed in order, with texts in quotes and the activity as a plain word. The class is
  // not part of the text and is checked separately below.
  EXPECT_EQ(host.CallTexts(),
            (std::vector<std::string>{"showAd(3, \"全屏展示胜利\", 0, 0)", "vibrate(100)",
                                      "customMethodByString(\"getUIType\")",
                                      "getPackageName(activity)"}));
  EXPECT_EQ(host.Calls()[0].hostClass, "com/carvex/game/JniService");
}

TEST(HostArgsList, HoldsUpToEightArgumentsThenOverflows) {
  HostArgs args{1, "two", HostActivity{}};
  EXPECT_EQ(args.Size(), 3u);
  // The getters return a pointer that is null when the argument has another type or the index is
  // past the end, so a caller has to check it before reading.
  EXPECT_EQ(*args.IntAt(0), 1);
  EXPECT_EQ(*args.TextAt(1), "two");
  EXPECT_EQ(args.IntAt(1), nullptr);
  EXPECT_EQ(args.TextAt(3), nullptr);
  // 3 + 5 fills the list to exactly 8, which is not yet an overflow. The ninth argument is left
  // out and sets the flag, while the size stays at 8.
  for (int i = 0; i < 5; ++i) args.Add(i);
  EXPECT_FALSE(args.Overflowed());
  args.Add(9);
  EXPECT_TRUE(args.Overflowed());
  EXPECT_EQ(args.Size(), HostArgs::kMaxCount);
}

}  // namespace
}  // namespace carvex
