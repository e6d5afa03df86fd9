/*
 * Plays the host application's part on a machine without one. CallStatic routes each call by class
 * name to ServiceCall or ToolboxCall, which return text at once or start an ad or a vibration. An
 * ad request is either settled immediately or opens a full-window ad in overlay_, which Advance,
 * Close or Skip later brings to an end through Finish. Ad results go out through Answer, which
 * posts a message to the queue instead of calling the game directly.
 */
#include "engine/host/desktop_host.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/host/host_classes.h"

namespace carvex {
namespace {

// Ad kinds as the game numbers them.
constexpr int kBannerTop = 1;
constexpr int kBannerBottom = 2;
constexpr int kInterstitial = 3;
constexpr int kRewardVideo = 4;
constexpr int kNative = 5;
constexpr int kFullScreenVideo = 6;
constexpr int kSplash = 7;
// ShowAd accepts every kind from kBannerTop up to this one, so a new kind beyond it needs the
// upper bound moved as well.
constexpr int kNativeBanner = 8;

// How long the toolbox's three haptic strengths buzz, ms.
constexpr int kHeavyMs = 80;
constexpr int kMediumMs = 40;
constexpr int kLightMs = 20;

const char* ScreenName(DesktopAdScreen s) {
  return s == DesktopAdScreen::Interstitial ? "interstitial" : "rewarded video";
}

}  // namespace

std::optional<DesktopAdMode> DesktopAdModeNamed(std::string_view name) {
  if (name == "none") return DesktopAdMode::NoAdNetwork;
  if (name == "success") return DesktopAdMode::Success;
  if (name == "fail") return DesktopAdMode::Fail;
  if (name == "manual") return DesktopAdMode::Manual;
  return std::nullopt;
}

DesktopHost::DesktopHost(DesktopHostSettings settings) : settings_(std::move(settings)) {}

// The expected return kind is ignored here: the method name alone decides whether text comes back.
std::optional<std::string> DesktopHost::CallStatic(std::string_view hostClass,
                                                   std::string_view method,
                                                   const HostArgs& args, HostReturn) {
  if (args.Overflowed()) {
    Log::Warning(Str("desktop host: ", hostClass, ".", method, " has more than ",
                     HostArgs::kMaxCount, " arguments; not called"));
    return std::nullopt;
  }
  if (SameHostClass(hostClass, HostServiceClass())) return ServiceCall(method, args);
  if (SameHostClass(hostClass, HostToolboxClass())) return ToolboxCall(method, args);
  ReportOnce(hostClass, method, "unknown host class");
  return std::nullopt;
}

std::optional<std::string> DesktopHost::ServiceCall(std::string_view method,
                                                    const HostArgs& args) {
  if (method == "showAd") {
    const int* kind = args.IntAt(0);
    const std::string_view* placement = args.TextAt(1);
    // A null pointer means the argument is missing or has the wrong type, so one test covers both.
    // The two trailing ints are never read.
    if (!kind || !placement) {
      Log::Warning("desktop host: showAd expects (int kind, String placement, int, int); ignored");
      return std::nullopt;
    }
    ShowAd(*kind, *placement);
    return std::nullopt;
  }
  if (method == "vibrate") {
    const int* ms = args.IntAt(0);
    if (!ms) {
      Log::Warning("desktop host: vibrate expects (int milliseconds); ignored");
      return std::nullopt;
    }
    Vibrate(*ms, "");
    return std::nullopt;
  }
  if (method == "customMethodByString") {
    const std::string_view* name = args.TextAt(0);
    if (name && *name == "getUIType") return settings_.uiType;
    // The custom name takes the method's place in the report, so each unknown name is logged
    // separately.
    ReportOnce(HostServiceClass(), name ? *name : std::string_view("?"),
               "customMethodByString: unknown custom method");
    return std::nullopt;
  }
  ReportOnce(HostServiceClass(), method, "unknown method");
  return std::nullopt;
}

std::optional<std::string> DesktopHost::ToolboxCall(std::string_view method,
                                                    const HostArgs& args) {
  struct Haptic {
    std::string_view method;
    int milliseconds;
    std::string_view strength;
  };
  // The strength ends in a space because Vibrate puts it straight before "vibration"; a plain
  // vibrate call passes an empty one.
  static constexpr Haptic kHaptics[] = {{"vibrateHeavy", kHeavyMs, "heavy "},
                                        {"vibrateMedium", kMediumMs, "medium "},
                                        {"vibrateLight", kLightMs, "light "}};
  for (const Haptic& h : kHaptics) {
    if (method == h.method) {
      Vibrate(h.milliseconds, h.strength);
      return std::nullopt;
    }
  }
  if (method == "getPackageName") return settings_.packageName;
  if (method == "getAppVersionName") return settings_.versionName;
  if (method == "getAppVersionCode") return settings_.versionCode;
  if (method == "shareWithText" || method == "shareWithUrl" || method == "shareWithTitleAndUrl") {
    std::string what;
    for (const HostArg& a : args)
      if (const auto* s = std::get_if<std::string_view>(&a)) what += Str(" '", *s, "'");
    Log::Info(Str("desktop host: ", method, what, " (no share sheet on the desktop)"));
    return std::nullopt;
  }
  ReportOnce(HostToolboxClass(), method, "unknown method");
  return std::nullopt;
}

void DesktopHost::ShowAd(int kind, std::string_view placement) {
  // Checked before the mode, so an unknown kind answers kCallError in every mode, Fail included.
  if (kind < kBannerTop || kind > kNativeBanner) {
    Log::Warning(Str("desktop host: unknown ad kind ", kind, " for '", placement, "'"));
    Answer(kCallError, placement);
    return;
  }
  if (settings_.mode == DesktopAdMode::NoAdNetwork) {
    AnswerWithoutNetwork(kind, placement);
    return;
  }
  if (settings_.mode == DesktopAdMode::Fail) {
    Log::Info(Str("desktop host: ad '", placement, "' failed to load (fail mode)"));
    Answer(kCallLoadFailed, placement);
    return;
  }
  switch (kind) {
    case kBannerTop:
    case kBannerBottom:
    case kNative:
    case kNativeBanner:
      // The banner does not touch overlay_.screen, so it can be up together with a full-window ad,
      // and its request is answered right away.
      overlay_.bannerVisible = true;
      overlay_.bannerTop = kind == kBannerTop;
      Answer(kCallAdShow, placement);
      return;
    case kInterstitial:
    case kFullScreenVideo:
    case kSplash:
      OpenScreen(DesktopAdScreen::Interstitial, placement, settings_.interstitialSeconds);
      return;
    case kRewardVideo:
      OpenScreen(DesktopAdScreen::RewardedVideo, placement,
                 settings_.mode == DesktopAdMode::Success ? settings_.successSeconds
                                                          : settings_.rewardedSeconds);
      return;
    default:
      return;
  }
}

void DesktopHost::AnswerWithoutNetwork(int kind, std::string_view placement) {
  switch (kind) {
    case kInterstitial:
    case kFullScreenVideo:
    case kSplash:
      // Nothing to watch: the ad is over as soon as it was asked for.
      Log::Info(Str("desktop host: no ad network; interstitial '", placement, "' closed at once"));
      Answer(kCallClose, placement);
      return;
    case kRewardVideo:
      Log::Info(Str("desktop host: no ad network; video '", placement, "' rewarded at once"));
      Answer(kCallSuccess, placement);
      return;
    default:
      // A banner (or native ad) is simply not there; nothing waits for an answer.
      Log::Info(Str("desktop host: no ad network; banner '", placement, "' not shown"));
      return;
  }
}

void DesktopHost::OpenScreen(DesktopAdScreen screen, std::string_view placement,
                             float seconds) {
  if (ShowingFullScreen()) {
    Log::Warning(Str("desktop host: ", ScreenName(screen), " '", placement, "' asked for while '",
                     overlay_.placement, "' is showing; refused"));
    // The ad already showing keeps its state. Only a refused video is answered; a refused
    // interstitial leaves just the log line.
    if (screen == DesktopAdScreen::RewardedVideo) Answer(kCallError, placement);
    return;
  }
  // A NaN or infinite length would never count down to zero, so it becomes 0, as does a negative
  // one. Such an ad still opens and runs out at the next Advance.
  const float length = std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0.0f;
  overlay_.screen = screen;
  // Copied because the caller's text is borrowed for the call only, while the ad outlives it.
  overlay_.placement.assign(placement);
  overlay_.duration = length;
  overlay_.remaining = length;
  overlay_.watched = false;
  Log::Info(Str("desktop host: showing ", ScreenName(screen), " '", placement, "'"));
  Answer(kCallAdShow, placement);
}

void DesktopHost::Advance(float realDt) {
  // Once a video is marked watched the countdown is over, and only Close or Skip moves it on.
  if (!ShowingFullScreen() || overlay_.watched) return;
  // A negative or non-finite delta counts as no time passed, which keeps remaining a valid number.
  const float dt = std::isfinite(realDt) && realDt > 0.0f ? realDt : 0.0f;
  overlay_.remaining = std::max(0.0f, overlay_.remaining - dt);
  if (overlay_.remaining > 0.0f) return;
  // The mode is read when the countdown ends, not when the ad opened, so a change through
  // Settings() affects an ad already showing. Interstitials wait for the player here too.
  if (settings_.mode == DesktopAdMode::Manual) {
    // The countdown ran out: the video counts as watched, the player still has to close it.
    overlay_.watched = true;
    return;
  }
  Finish(overlay_.screen == DesktopAdScreen::RewardedVideo ? kCallSuccess : kCallClose);
}

void DesktopHost::Close() {
  if (!ShowingFullScreen()) return;
  if (overlay_.screen == DesktopAdScreen::Interstitial) {
    Finish(kCallClose);
  } else {
    Finish(overlay_.watched ? kCallSuccess : kCallSkipped);
  }
}

void DesktopHost::Skip() {
  if (!ShowingFullScreen()) return;
  // A video that has run out goes through Close and so ends with kCallSuccess; skipping it at that
  // point does not cost the reward.
  if (overlay_.screen == DesktopAdScreen::Interstitial || overlay_.watched) {
    Close();
  } else {
    Finish(kCallSkipped);
  }
}

void DesktopHost::Finish(int status) {
  Log::Info(Str("desktop host: ", ScreenName(overlay_.screen), " '", overlay_.placement,
                "' ended with status ", status));
  // Must come before the reset below: the placement is passed as a view into overlay_, and
  // clearing it first would send an empty one. The banner fields are left alone, so a banner stays
  // up after the ad.
  Answer(status, overlay_.placement);
  overlay_.screen = DesktopAdScreen::None;
  overlay_.placement.clear();
  overlay_.duration = overlay_.remaining = 0.0f;
  overlay_.watched = false;
}

void DesktopHost::Vibrate(int milliseconds, std::string_view strength) {
  Log::Info(Str("desktop host: ", strength, "vibration ", milliseconds, " ms"));
  ++vibrations_;
  // Requests between two reads merge into the longest: 80 ms followed by 20 ms leaves 80. A
  // negative length counts as 0 but still leaves a request waiting.
  shake_ = std::max(shake_.value_or(0), std::max(milliseconds, 0));
}

// Nothing is returned when no vibration was asked for since the last read, which differs from a
// request of 0 ms.
std::optional<int> DesktopHost::TakeShakeRequest() {
  std::optional<int> out = shake_;
  shake_.reset();
  return out;
}

// Builds "value#status#placement": closing an interstitial with placement "level_end" sends
// "0#15#level_end".
void DesktopHost::Answer(int status, std::string_view placement) {
  // The first field is a value the game hands on untouched; a real service sends 0 here too.
  Messages().Post(settings_.receiverObject, settings_.receiverMethod,
                  Str(0, '#', status, '#', placement));
}

void DesktopHost::ReportOnce(std::string_view hostClass, std::string_view method,
                             std::string_view why) {
  std::string key = Str(hostClass, '.', method);
  // The reason is not part of the key, so a name already reported for one reason stays silent for
  // another. Each distinct class and method pair adds one entry, which is kept as long as the host
  // lives.
  if (reported_.contains(key)) return;
  Log::Warning(Str("desktop host: ", why, ": ", key, "; such calls are ignored"));
  // Moved only after the warning above has used the key.
  reported_.insert(std::move(key));
}

}  // namespace carvex
