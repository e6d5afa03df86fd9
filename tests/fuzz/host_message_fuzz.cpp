// Messages from the host application (ad results and anything else a host or an ad SDK may
// send) through the message queue into a world with the game's AdManager. The input is a list of
// messages, each "object\0method\0text\0".
// Rules: no fault; a waiting ad callback runs at most once per request; a message for no one is
// dropped; log lines quote the message short.

#include <any>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/host/host_message_system.h"
#include "engine/host/recording_host_bridge.h"
#include "engine/scene/world.h"
#include "framework/registry/component_registry.h"
#include "fuzz/fuzz_support.h"
#include "game/services/ad_manager.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

std::string_view NextField(std::string_view& rest) {
  const size_t end = rest.find('\0');
  const std::string_view field = rest.substr(0, end);
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  return field;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  carvex::fuzz::QuietSink& log = carvex::fuzz::QuietLog();
  carvex::RecordingHostBridge host;
  carvex::World world;
  carvex::ComponentRegistry::Of(world);
  world.AddSystem<carvex::HostMessageSystem>(host);
  AdManager& ads = world.CreateObject("AdManager").AddComponent<AdManager>();
  ads.InitManager();

  int requests = 0, answers = 0;
  auto request = [&](const char* placement) {
    ++requests;
    ads.ShowAd(AdManager::AdsType::AT_RewardVideo, placement,
               [&answers](std::any, AdManager::CallBackStatus) { ++answers; });
  };
  request("SkinForm");
  request("WinForm");
  request("");

  std::string_view rest(reinterpret_cast<const char*>(data), size);
  int messages = 0;
  while (!rest.empty() && messages < 64) {
    const std::string_view object = NextField(rest);
    const std::string_view method = NextField(rest);
    const std::string_view text = NextField(rest);
    host.Send(object, method, text);
    // Every few messages a frame delivers what is queued, and the game asks again.
    if (++messages % 4 == 0) {
      world.Step(kFrame);
      request("SkinForm");
    }
  }
  world.Step(kFrame);
  FUZZ_CHECK(answers <= requests, "an ad callback runs at most once per request");
  FUZZ_CHECK(log.longest <= 2048, "a log line quotes outside text short");
  return 0;
}
