/*
 * Pairs each ad request with the host's later answer through one map keyed by the placement text.
 * ShowAd files the callback before it calls the host; the answer comes back as a text message,
 * which the handler registered in OnRegistered passes to OnVideoAdReward to be parsed and matched
 * by placement. InitManager has to run before the first request, and running it again drops the
 * callbacks still waiting.
 */
#include "game/services/ad_manager.h"

#include <charconv>
#include <optional>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/quote.h"
#include "engine/core/trace.h"
#include "engine/host/host_classes.h"
#include "engine/host/host_message_receiver.h"
#include "engine/host/host_message_system.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace {

/// A decimal 32-bit integer with optional surrounding spaces and sign, the whole text.
std::optional<int32_t> ParseInt32(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                           text.back() == '\n'))
    text.remove_suffix(1);
  // std::from_chars accepts a leading minus but not a plus, so the plus is taken off first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  int32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check makes the whole text count: "12x" stops at the x and gives nothing, as does
  // 2147483648, which overflows int32_t.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

void AdManager::OnRegistered() {
  carvex::HostMessageReceiver::Of(GetObject())
      .Register(std::string(kResultMethod), *this,
                [this](const std::string& text) { OnVideoAdReward(text); });
}

void AdManager::InitManager() {
  mCallBack.clear();
  // Set even when the world has no host bridge, so ShowAd then accepts callbacks and simply sends
  // nothing.
  initialised_ = true;
  if (auto* host = GetWorld().GetSystem<carvex::HostMessageSystem>()) {
    jni = Kestrel::Utils::HostClassHandle(&host->Bridge(), carvex::HostServiceClass());
  } else {
    jni = {};
    carvex::Log::Warning("AdManager: this world has no host bridge; ads and vibration are off");
  }
}

void AdManager::ShowAd(AdsType adsType, std::string_view placement, AdCallback callback) {
  const int kind = static_cast<int>(adsType);
  if (callback) {
    if (!initialised_) {
      // Nothing could ever answer it: the result route and the host are bound by InitManager.
      carvex::Log::Error(carvex::Str("AdManager: ShowAd('", placement,
                                     "') with a callback before InitManager; not requested"));
      return;
    }
    // emplace leaves an existing entry as it is, so the old callback must go first for the new one
    // to take its place.
    if (auto it = mCallBack.find(placement); it != mCallBack.end()) mCallBack.erase(it);
    mCallBack.emplace(std::string(placement), std::move(callback));
  }
  if (!jni) return;
  if (carvex::Trace::Enabled())
    carvex::Trace::Emit("ad_request", {{"adsType", kind}, {"placement", std::string(placement)}});
  jni.CallStatic("showAd", {kind, placement, 0, 0});
}

void AdManager::vibrate(int32_t milliseconds) {
  if (jni) jni.CallStatic("vibrate", {milliseconds});
}

void AdManager::OnVideoAdReward(std::string_view message) {
  // Fields: value, status, placement. Pieces after a third '#' are not part of the placement.
  std::string_view fields[3];
  size_t count = 0;
  std::string_view rest = message;
  while (count < 3) {
    const size_t hash = rest.find('#');
    // Without a further '#', hash is npos and substr takes all the rest. "1#4#shop" fills three
    // fields; "1#4" ends with count 2 and is rejected below.
    fields[count++] = rest.substr(0, hash);
    if (hash == std::string_view::npos) break;
    rest.remove_prefix(hash + 1);
  }
  const std::optional<int32_t> value = count == 3 ? ParseInt32(fields[0]) : std::nullopt;
  const std::optional<int32_t> status = count == 3 ? ParseInt32(fields[1]) : std::nullopt;
  if (!value || !status) {
    unreadable_.Write(carvex::Str("AdManager: ignored the ad result \"", carvex::Quote(message),
                                     "\" (expected \"value#status#placement\" with two integers)"));
    return;
  }
  const std::string_view placement = fields[2];
  if (carvex::Trace::Enabled())
    carvex::Trace::Emit("ad_result", {{"value", *value},
                                      {"status", *status},
                                      {"placement", std::string(placement)}});

  // The enum's underlying type is fixed, so an unlisted number such as 99 is still a valid value
  // and reaches the callback unchanged.
  const auto result = static_cast<CallBackStatus>(*status);
  if (result == CallBackStatus::CALL_AD_SHOW || result == CallBackStatus::CALL_AD_CLICK) return;
  auto it = mCallBack.find(placement);
  // Normal for a request made without a callback or one already answered.
  if (it == mCallBack.end()) return;
  // Taken out before the call, so a callback that asks for the same placement again keeps its
  // new request.
  AdCallback callback = std::move(it->second);
  mCallBack.erase(it);
  // The any holds an int32_t, the type a std::any_cast on it must name.
  if (callback) callback(std::any(*value), result);
}
