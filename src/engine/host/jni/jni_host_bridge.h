#pragma once
// JniHostBridge: the HostBridge to a host that runs in a JVM (the Android app; an embedded JDK on
// the desktop). Calls go to static Java methods, their JNI signature derived from the arguments
// (int -> I, text -> Ljava/lang/String;, activity -> the activity type) and the return kind.
// Text crosses as UTF-16, so every character survives. A Java exception thrown by a host method
// becomes one log line and the call returns nothing; a missing class or method is reported once
// and calls to it do nothing from then on. The host messages the game by calling a static native
// method (registered here) from any Java thread; the message waits in the queue for the next
// frame.
//
// Needs a running Jvm (Jvm::Start or JNI_OnLoad) before construction. Calls are made on the main
// thread (any attached or attachable thread works; calls are serialised). Classes are looked up
// on first use, so on Android make the first call of each class on the game thread (started from
// Java, it sees the app's class loader), never on a thread attached from native code.
// Host messages go to the most recently constructed bridge.

#include <memory>
#include <string>

#include "engine/host/host_bridge.h"
#include "engine/host/host_classes.h"

namespace carvex {

struct JniHostConfig {
  /// Class (slash-separated) declaring the host's way to message the game:
  /// `static native void <callbackMethod>(String object, String method, String text)`.
  /// Empty: no callback is registered.
  std::string callbackClass = std::string(HostServiceClass());
  std::string callbackMethod = "sendMessageToGame";
  /// Where HostActivity arguments come from: the static field `activityField` of `activityClass`,
  /// read once on first use and kept.
  std::string activityClass = "com/carvex/game/GameActivity";
  std::string activityField = "currentActivity";
  /// JNI type of that field and of activity parameters in host method signatures.
  std::string activityType = "Landroid/app/Activity;";
};

/// The configuration for the desktop host classes this project ships (Jvm::DesktopHostClassPath):
/// the activity is `GameActivity.currentActivity` in the service's package, typed as an Object.
JniHostConfig DesktopJvmHostConfig();

class JniHostBridge final : public HostBridge {
 public:
  explicit JniHostBridge(JniHostConfig config = {});
  ~JniHostBridge() override;
  JniHostBridge(const JniHostBridge&) = delete;
  JniHostBridge& operator=(const JniHostBridge&) = delete;

  std::optional<std::string> CallStatic(std::string_view hostClass, std::string_view method,
                                        const HostArgs& args, HostReturn returns) override;

  /// The JNI signature a call uses: Signature({3, "Banner", 0, 0}, None, ...) is
  /// "(ILjava/lang/String;II)V". Object returns are looked up as Ljava/lang/Object; first, then
  /// as Ljava/lang/String;.
  static std::string Signature(const HostArgs& args, HostReturn returns,
                               std::string_view activityType);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace carvex
