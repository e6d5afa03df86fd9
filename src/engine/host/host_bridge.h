#pragma once
// HostBridge: the game's way to the host application (on Android the Java side of the app; on the
// desktop a simulated ad and vibration service). The game calls static methods of named host
// classes; the host answers later with text messages to named scene objects, which the frame loop
// delivers on the main thread (HostMessageSystem).

#include <optional>
#include <string>
#include <string_view>

#include "engine/host/host_args.h"
#include "engine/host/host_message_queue.h"

namespace carvex {

class HostBridge {
 public:
  virtual ~HostBridge() = default;

  /// Calls the static method `method` of host class `hostClass` (slash- or dot-separated Java
  /// name) with `args`. Returns the method's text when `returns` is String or Object and the call
  /// gave a value; nothing for void methods, null results and failed calls (a failure is logged,
  /// never thrown). Main thread.
  virtual std::optional<std::string> CallStatic(std::string_view hostClass,
                                                std::string_view method, const HostArgs& args,
                                                HostReturn returns = HostReturn::None) = 0;

  /// Once per frame at its very start, on the main thread, with the real (unscaled) frame delta
  /// in seconds, before waiting messages are delivered. Simulated hosts run their clocks here.
  virtual void Advance(float realDt) { (void)realDt; }

  /// Calls a void host method.
  void Call(std::string_view hostClass, std::string_view method, const HostArgs& args = {}) {
    CallStatic(hostClass, method, args, HostReturn::None);
  }
  /// Calls a String-returning host method.
  std::optional<std::string> CallString(std::string_view hostClass, std::string_view method,
                                        const HostArgs& args = {}) {
    return CallStatic(hostClass, method, args, HostReturn::String);
  }

  /// Messages the host sent to scene objects, waiting for the next frame. Hosts post here from
  /// any thread.
  HostMessageQueue& Messages() { return messages_; }

 private:
  HostMessageQueue messages_;
};

}  // namespace carvex
