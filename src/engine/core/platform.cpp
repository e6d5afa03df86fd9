/*
 * Keeps one process-wide set of device hooks behind a mutex and answers the game's questions from
 * them. Installers replace a hook under the lock; the calls that use one copy it under the lock
 * and run the copy after releasing it. A hook may therefore still be running just after it was
 * replaced.
 */
#include "engine/core/platform.h"

#include <mutex>
#include <utility>

#include "engine/core/log.h"

namespace carvex {
namespace {

struct PlatformState {
  std::mutex mutex;
  std::function<NetworkReachability()> reachability;
  std::optional<NetworkReachability> forced;
  std::function<bool(std::string_view)> opener;
};

PlatformState& State() {
  static PlatformState state;
  return state;
}

}  // namespace

NetworkReachability Platform::InternetReachability() {
  // The copy lets the provider run unlocked: std::mutex is not recursive, so a provider that
  // called back into Platform would otherwise deadlock.
  std::function<NetworkReachability()> provider;
  {
    std::lock_guard lock(State().mutex);
    if (State().forced) return *State().forced;
    provider = State().reachability;
  }
  return provider ? provider() : NetworkReachability::ReachableViaLocalAreaNetwork;
}

void Platform::SetReachabilityProvider(std::function<NetworkReachability()> provider) {
  std::lock_guard lock(State().mutex);
  State().reachability = std::move(provider);
}

void Platform::ForceInternetReachability(std::optional<NetworkReachability> reachability) {
  std::lock_guard lock(State().mutex);
  // std::nullopt lifts the override, and the provider, kept meanwhile, answers again.
  State().forced = reachability;
}

bool Platform::OpenURL(std::string_view url) {
  if (url.empty()) return false;
  std::function<bool(std::string_view)> opener;
  {
    std::lock_guard lock(State().mutex);
    opener = State().opener;
  }
  if (!opener) {
    Log::Info(Str("[platform] open URL '", url, "' (no browser in this run; nothing opens)"));
    return false;
  }
  Log::Info(Str("[platform] open URL '", url, "'"));
  return opener(url);
}

void Platform::SetUrlOpener(std::function<bool(std::string_view)> opener) {
  std::lock_guard lock(State().mutex);
  State().opener = std::move(opener);
}

const char* Platform::ReachabilityName(NetworkReachability reachability) {
  switch (reachability) {
    case NetworkReachability::NotReachable: return "none";
    case NetworkReachability::ReachableViaCarrierDataNetwork: return "carrier";
    case NetworkReachability::ReachableViaLocalAreaNetwork: return "local";
  }
  // Reached only by a value outside the three enumerators, such as a cast integer.
  return "local";
}

std::optional<NetworkReachability> Platform::ParseReachability(std::string_view name) {
  // Matching against ReachabilityName keeps both directions on one set of words; the comparison is
  // exact, so "Local" gives std::nullopt.
  for (NetworkReachability r : {NetworkReachability::NotReachable, NetworkReachability::ReachableViaCarrierDataNetwork,
                                NetworkReachability::ReachableViaLocalAreaNetwork})
    if (name == ReachabilityName(r)) return r;
  return std::nullopt;
}

}  // namespace carvex
