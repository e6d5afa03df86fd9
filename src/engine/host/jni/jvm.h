#pragma once
// Jvm: the one Java VM of this process that the JNI host talks to. On the desktop (tests,
// `--host jvm`) the game embeds a JDK VM with Start; on Android the app's VM is handed over by
// JNI_OnLoad (exported by this library) or by Adopt. A process can hold only one VM, and a VM
// cannot be started again once it was destroyed, so it is never destroyed: it lives until exit.

#include <string>
#include <vector>

namespace carvex {

struct JvmOptions {
  std::string classPath;             ///< the Java class path (':'-separated); empty: none
  std::vector<std::string> options;  ///< further VM options, e.g. "-Xmx64m"
};

class Jvm {
 public:
  /// Starts the embedded VM (desktop) with `-Xrs` (so it leaves SIGINT and friends to the game)
  /// and the class path. If a VM already runs in the process it is used and `options` are
  /// ignored (logged). Returns false, with a log line, when no VM could be started.
  static bool Start(const JvmOptions& options);
  /// Uses a VM the process already runs in; `javaVm` is the JavaVM* (Android: from JNI_OnLoad).
  static void Adopt(void* javaVm);
  /// True once a VM was started or adopted.
  static bool Running();

  /// Attaches the calling thread so it may call the host (the JNI host also does it on demand).
  /// A thread attached here is detached automatically when it ends. False without a VM.
  static bool AttachCurrentThread();
  /// Detaches the calling thread if it was attached through this class.
  static void DetachCurrentThread();

  /// The class path of the desktop host classes this project ships (the stand-ins of the phone
  /// app's service and the publisher's toolbox): `share/carvex/java/carvex-host.jar` (or that
  /// folder) beside an installed executable, else the build's own folder. Empty when none exists.
  static std::string DesktopHostClassPath();
};

}  // namespace carvex
