#pragma once
// Platform: what the game asks of the device it runs on besides paths — how it reaches the
// internet and opening an address in the device's browser or store. The answers come from
// installable providers, so the desktop shell, the Android port and tests each give their own;
// without one the desktop answers apply (a local network; addresses are only logged).

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace carvex {

/// How the device reaches the internet.
enum class NetworkReachability {
  NotReachable = 0,
  ReachableViaCarrierDataNetwork = 1,  ///< a mobile carrier's data network (downloads may cost)
  ReachableViaLocalAreaNetwork = 2,    ///< Wi-Fi or a cable
};

class Platform {
 public:
  /// The device's reachability: the forced answer when one is set, else the provider's, else a
  /// local network (a desktop).
  static NetworkReachability InternetReachability();
  /// Installs who answers InternetReachability (the Android port asks the OS); empty removes it.
  static void SetReachabilityProvider(std::function<NetworkReachability()> provider);
  /// Forces an answer (`--reachability`, tests); nothing goes back to the provider.
  static void ForceInternetReachability(std::optional<NetworkReachability> reachability);

  /// Opens `url` in the device's browser or store. Without an opener (headless runs) the address
  /// is logged and nothing opens. An empty address does nothing. True when it was handed on.
  static bool OpenURL(std::string_view url);
  /// Installs what opens addresses (the windowed shell: SDL's open-URL); empty removes it.
  static void SetUrlOpener(std::function<bool(std::string_view)> opener);

  /// "none", "carrier" or "local".
  static const char* ReachabilityName(NetworkReachability reachability);
  /// Reads one of ReachabilityName's words; nothing for any other text.
  static std::optional<NetworkReachability> ParseReachability(std::string_view name);
};

}  // namespace carvex
