#include "engine/host/jni/jvm.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#if !defined(__ANDROID__)
#include <dlfcn.h>
#endif

#include "engine/core/log.h"
#include "engine/host/jni/jvm_env.h"

namespace carvex {
namespace {

constexpr jint kJniVersion = JNI_VERSION_1_6;
// The installed desktop host classes, one jar in share/carvex/java.
constexpr const char* kHostJar = "carvex-host.jar";

// Null until Start or Adopt succeeds. It is atomic because Env reads it from any thread without
// taking the start lock.
std::atomic<JavaVM*> g_vm{nullptr};
std::mutex g_startMutex;

// Detaches, when its thread ends, a thread that this module attached.
struct ThreadAttachment {
  // Stays false for threads the VM already knew, such as Java's own, which are not ours to detach.
  bool attached = false;
  ~ThreadAttachment() {
    if (attached)
      if (JavaVM* vm = g_vm.load()) vm->DetachCurrentThread();
  }
};
thread_local ThreadAttachment t_attachment;

#if !defined(__ANDROID__)
// The JDK's VM is loaded only when a run asks for it (`--host jvm`, the JNI tests): linking it
// would make every run, headless ones included, load it and its libraries at start.
using CreateVmFn = jint(JNICALL*)(JavaVM**, void**, void*);
using CreatedVmsFn = jint(JNICALL*)(JavaVM**, jsize, jsize*);

struct LoadedJvm {
  CreateVmFn create = nullptr;
  CreatedVmsFn created = nullptr;
};

// Where libjvm.so may be: $CARVEX_JVM_LIBRARY, the JDK the game was built with, $JAVA_HOME, the
// distribution's default JDK, then the loader's own search path.
std::vector<std::string> JvmCandidates() {
  std::vector<std::string> paths;
  if (const char* explicitPath = std::getenv("CARVEX_JVM_LIBRARY"); explicitPath && *explicitPath)
    paths.emplace_back(explicitPath);
#if defined(CARVEX_JVM_LIBRARY)
  paths.emplace_back(CARVEX_JVM_LIBRARY);
#endif
  if (const char* home = std::getenv("JAVA_HOME"); home && *home)
    paths.push_back(std::string(home) + "/lib/server/libjvm.so");
  paths.emplace_back("/usr/lib/jvm/default-java/lib/server/libjvm.so");
  paths.emplace_back("libjvm.so");
  return paths;
}

const LoadedJvm* LoadJvm() {
  // The search runs once per process and its result is kept, null included: after a failure, a
  // later Start fails without searching or logging the list again.
  static const LoadedJvm* loaded = []() -> const LoadedJvm* {
    std::string tried;
    for (const std::string& path : JvmCandidates()) {
      void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
      if (!handle) {
        tried += (tried.empty() ? "" : ", ") + path;
        continue;
      }
      auto* jvm = new LoadedJvm{reinterpret_cast<CreateVmFn>(dlsym(handle, "JNI_CreateJavaVM")),
                                reinterpret_cast<CreatedVmsFn>(dlsym(handle, "JNI_GetCreatedJavaVMs"))};
      if (jvm->create && jvm->created) return jvm;
      delete jvm;
      tried += (tried.empty() ? "" : ", ") + path + " (not a Java VM)";
    }
    Log::Error(Str("JVM: no Java VM library (libjvm.so) found; looked for ", tried,
                   ". Install a JDK (for example the package default-jdk-headless), or set JAVA_HOME or "
                   "CARVEX_JVM_LIBRARY"));
    return nullptr;
  }();
  return loaded;
}
#endif

}  // namespace

namespace jni {

JavaVM* Vm() { return g_vm.load(); }

JNIEnv* Env() {
  JavaVM* vm = g_vm.load();
  if (!vm) return nullptr;
  void* env = nullptr;
  // The usual path: a thread that is already attached gets its JNIEnv here, and only JNI_EDETACHED
  // leads on to attaching.
  const jint got = vm->GetEnv(&env, kJniVersion);
  if (got == JNI_OK) return static_cast<JNIEnv*>(env);
  if (got != JNI_EDETACHED) {
    Log::Error(Str("JVM: GetEnv failed (", got, ")"));
    return nullptr;
  }
  JavaVMAttachArgs args{kJniVersion, const_cast<char*>("carvex"), nullptr};
  JNIEnv* attachedEnv = nullptr;
  // The JDK's header takes void**, the NDK's JNIEnv**.
#if defined(__ANDROID__)
  const jint attached = vm->AttachCurrentThread(&attachedEnv, &args);
#else
  const jint attached = vm->AttachCurrentThread(reinterpret_cast<void**>(&attachedEnv), &args);
#endif
  if (attached != JNI_OK) {
    Log::Error("JVM: could not attach a thread");
    return nullptr;
  }
  // From now on GetEnv succeeds on this thread, and the thread's end or DetachCurrentThread undoes
  // the attachment.
  t_attachment.attached = true;
  return attachedEnv;
}

}  // namespace jni

bool Jvm::Start(const JvmOptions& options) {
#if defined(__ANDROID__)
  (void)options;
  if (Running()) return true;
  Log::Error("JVM: on Android the app's VM is handed over in JNI_OnLoad; none was");
  return false;
#else
  std::lock_guard lock(g_startMutex);
  if (Running()) {
    Log::Info("JVM: already running; the new options are ignored");
    return true;
  }
  const LoadedJvm* jvmLibrary = LoadJvm();
  if (!jvmLibrary) return false;
  // Another part of the process may have made the VM already: one per process, so use it.
  JavaVM* existing = nullptr;
  jsize count = 0;
  if (jvmLibrary->created(&existing, 1, &count) == JNI_OK && count > 0) {
    g_vm.store(existing);
    Log::Info("JVM: using the VM already running in this process");
    return true;
  }

  std::vector<std::string> texts;
  texts.emplace_back("-Xrs");  // leave SIGINT/SIGTERM/SIGQUIT to the game
  // Nothing of the VM in the temporary folder: no performance-data file (hsperfdata_<user>/<pid>)
  // and no attach listener that would make .java_pid<pid> when a tool asks.
  texts.emplace_back("-XX:-UsePerfData");
  texts.emplace_back("-XX:+DisableAttachMechanism");
  if (!options.classPath.empty()) texts.push_back("-Djava.class.path=" + options.classPath);
  for (const std::string& o : options.options) texts.push_back(o);
  std::vector<JavaVMOption> vmOptions(texts.size());
  for (size_t i = 0; i < texts.size(); ++i)
    vmOptions[i] = JavaVMOption{const_cast<char*>(texts[i].c_str()), nullptr};

  JavaVMInitArgs init{};
  init.version = kJniVersion;
  init.nOptions = static_cast<jint>(vmOptions.size());
  init.options = vmOptions.data();
  init.ignoreUnrecognized = JNI_FALSE;

  JavaVM* vm = nullptr;
  void* env = nullptr;
  const jint rc = jvmLibrary->create(&vm, &env, &init);
  if (rc != JNI_OK || !vm) {
    Log::Error(Str("JVM: could not start an embedded VM (JNI_CreateJavaVM returned ", rc,
                   "; class path '", options.classPath, "')"));
    return false;
  }
  g_vm.store(vm);
  return true;
#endif
}

void Jvm::Adopt(void* javaVm) {
  if (!javaVm) {
    Log::Error("JVM: Adopt was given no VM");
    return;
  }
  JavaVM* vm = static_cast<JavaVM*>(javaVm);
  // Swapping in one step yields the previous VM for the check below; handing over the same VM
  // twice stays silent.
  JavaVM* old = g_vm.exchange(vm);
  if (old && old != vm) Log::Warning("JVM: a second VM was handed over; using the new one");
}

std::string Jvm::DesktopHostClassPath() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const auto installed = exe.parent_path().parent_path() / "share" / "carvex" / "java";
    if (std::filesystem::is_regular_file(installed / kHostJar, ec)) return (installed / kHostJar).string();
    if (std::filesystem::is_directory(installed, ec)) return installed.string();
  }
#if defined(CARVEX_HOST_CLASS_DIR)
  if (std::filesystem::is_directory(CARVEX_HOST_CLASS_DIR, ec)) return CARVEX_HOST_CLASS_DIR;
#endif
  return {};
}

bool Jvm::Running() { return g_vm.load() != nullptr; }

// Env does the attaching as a side effect; a thread already attached just gets true.
bool Jvm::AttachCurrentThread() { return jni::Env() != nullptr; }

void Jvm::DetachCurrentThread() {
  if (!t_attachment.attached) return;
  if (JavaVM* vm = g_vm.load()) vm->DetachCurrentThread();
  // Cleared so that the thread's end does not detach a second time; a later Env call attaches
  // again and sets it anew.
  t_attachment.attached = false;
}

}  // namespace carvex
