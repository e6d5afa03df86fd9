#include "engine/host/jni/jni_host_bridge.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <string>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/host/jni/jvm_env.h"
#include "engine/host/jni/utf16.h"

namespace carvex {
namespace {

static_assert(sizeof(jchar) == sizeof(char16_t), "Java chars are UTF-16 code units");

constexpr const char* kStringType = "Ljava/lang/String;";
constexpr const char* kObjectType = "Ljava/lang/Object;";
constexpr const char* kCallbackSignature =
    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";

// The queue of the bridge that receives host messages. The native callback runs on Java threads,
// so the pointer is only read and changed under the lock.
std::mutex g_targetMutex;
HostMessageQueue* g_target = nullptr;

// Shutting down. Java threads of the host keep running while the game ends (the VM outlives
// `main` and the static destructors), so once a bridge begins to go, the callback touches nothing
// but these two atomics (plain words that no destructor takes away): no queue, no log, no lock.
// The bridge waits for the calls already inside to leave before it lets anything go.
std::atomic<bool> g_closing{false};
std::atomic<int> g_callsInside{0};

// How long a closing bridge waits for the host's threads (its shutdown hook, calls inside).
constexpr auto kCloseWait = std::chrono::seconds(2);
// The host's optional shutdown hook on the callback class: `static void onGameShutdown()`. The
// host stops and joins its threads there, so none is left messaging a game that is gone.
constexpr const char* kShutdownHook = "onGameShutdown";

std::string SlashName(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c == '.') c = '/';
  return out;
}

std::string ToUtf8(JNIEnv* env, jstring s) {
  std::string out;
  if (!s) return out;
  const jsize length = env->GetStringLength(s);
  const jchar* chars = env->GetStringChars(s, nullptr);
  if (!chars) {  // out of memory: an exception is pending
    env->ExceptionClear();
    return out;
  }
  AppendUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(chars),
                                 static_cast<size_t>(length)),
             out);
  env->ReleaseStringChars(s, chars);
  return out;
}

// UTF-16 units of a Java string (0 for null).
size_t Units(JNIEnv* env, jstring s) { return s ? static_cast<size_t>(env->GetStringLength(s)) : 0; }

// The native method the host calls from any of its threads: copy the message into the queue and
// return at once; the frame loop delivers it on the main thread. A full queue or an overlong text
// is refused before anything is converted, so a host messaging in a loop costs little.
void JNICALL SendMessageToGame(JNIEnv* env, jclass, jstring object, jstring method,
                               jstring text) {
  struct Inside {
    Inside() { g_callsInside.fetch_add(1); }
    ~Inside() { g_callsInside.fetch_sub(1); }
  } inside;
  if (g_closing.load()) return;
  const size_t units = Units(env, object) + Units(env, method) + Units(env, text);
  {
    std::lock_guard lock(g_targetMutex);
    if (!g_target) {
      static std::atomic<bool> told{false};
      if (!told.exchange(true)) Log::Warning("host messages dropped: no host bridge");
      return;
    }
    // Each UTF-16 unit is at least one byte of UTF-8.
    if (!g_target->WouldTake(units)) {
      g_target->CountDropped();
      return;
    }
  }
  const std::string o = ToUtf8(env, object);
  const std::string m = ToUtf8(env, method);
  const std::string t = ToUtf8(env, text);
  std::lock_guard lock(g_targetMutex);
  if (g_target) g_target->Post(o, m, t);
}

// Argument kinds, as the index of their HostArg alternative.
constexpr uint8_t kIntArg = 0, kTextArg = 1, kActivityArg = 2;

}  // namespace

struct JniHostBridge::State {
  struct ClassEntry {
    std::string name;      ///< as the game wrote it
    jclass ref = nullptr;  ///< global reference; null when the class is missing
  };
  struct MethodEntry {
    size_t cls = 0;
    std::string name;
    std::array<uint8_t, HostArgs::kMaxCount> kinds{};
    size_t count = 0;
    HostReturn returns = HostReturn::None;
    jmethodID id = nullptr;  ///< null when the method is missing
  };

  JniHostConfig config;
  std::mutex mutex;
  std::vector<ClassEntry> classes;
  std::vector<MethodEntry> methods;
  jclass objectClass = nullptr;
  jmethodID toString = nullptr;
  jobject activity = nullptr;  ///< global reference
  bool activityLooked = false;
  bool noVmReported = false;
  std::u16string utf16;  ///< conversion buffer, kept between calls

  /// The pending exception's text, cleared; nothing when none is pending.
  std::optional<std::string> TakeException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return std::nullopt;
    jthrowable t = env->ExceptionOccurred();
    env->ExceptionClear();
    std::string text = Describe(env, t);
    if (t) env->DeleteLocalRef(t);
    return text;
  }

  /// An object's toString(), never leaving an exception pending.
  std::string Describe(JNIEnv* env, jobject obj) {
    if (!obj) return "null";
    if (!toString) return "an object";
    auto s = static_cast<jstring>(env->CallObjectMethod(obj, toString));
    if (env->ExceptionCheck()) {
      env->ExceptionClear();
      if (s) env->DeleteLocalRef(s);
      return "an object whose toString() threw";
    }
    std::string out = s ? ToUtf8(env, s) : "null";
    if (s) env->DeleteLocalRef(s);
    return out;
  }

  jclass GlobalClass(JNIEnv* env, const std::string& slashName) {
    jclass local = env->FindClass(slashName.c_str());
    if (!local) return nullptr;
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    return global;
  }

  size_t ClassFor(JNIEnv* env, std::string_view name) {
    for (size_t i = 0; i < classes.size(); ++i)
      if (classes[i].name == name) return i;
    ClassEntry e{std::string(name), GlobalClass(env, SlashName(name))};
    if (auto why = TakeException(env); !e.ref) {
      Log::Error(Str("host class '", name, "' not found (", why.value_or("no class"),
                     "); calls to it are ignored"));
    }
    classes.push_back(std::move(e));
    return classes.size() - 1;
  }

  jmethodID Lookup(JNIEnv* env, jclass cls, const std::string& name, const HostArgs& args,
                   HostReturn returns, std::string* signature, std::string* why) {
    *signature = Signature(args, returns, config.activityType);
    jmethodID id = env->GetStaticMethodID(cls, name.c_str(), signature->c_str());
    if (auto e = TakeException(env)) *why = *e;
    return id;
  }

  const MethodEntry& MethodFor(JNIEnv* env, size_t cls, std::string_view method,
                               const HostArgs& args, HostReturn returns) {
    for (const MethodEntry& m : methods) {
      if (m.cls != cls || m.returns != returns || m.count != args.Size() || m.name != method)
        continue;
      bool same = true;
      for (size_t i = 0; i < m.count && same; ++i) same = m.kinds[i] == args[i].index();
      if (same) return m;
    }
    MethodEntry e;
    e.cls = cls;
    e.name.assign(method);
    e.count = args.Size();
    e.returns = returns;
    for (size_t i = 0; i < e.count; ++i) e.kinds[i] = static_cast<uint8_t>(args[i].index());
    std::string signature, why;
    e.id = Lookup(env, classes[cls].ref, e.name, args, returns, &signature, &why);
    if (!e.id && returns == HostReturn::Object) {
      // "Any object" may well be declared as a String on the host side.
      std::string second, ignored;
      e.id = Lookup(env, classes[cls].ref, e.name, args, HostReturn::String, &second, &ignored);
      if (!e.id) signature += " or " + second;
    }
    if (!e.id) {
      Log::Error(Str("host method ", classes[cls].name, ".", method, signature, " not found (",
                     why.empty() ? "no method" : why, "); calls to it are ignored"));
    }
    methods.push_back(std::move(e));
    return methods.back();
  }

  jobject Activity(JNIEnv* env) {
    if (activityLooked) return activity;
    activityLooked = true;
    std::string why = "no class";
    if (jclass cls = GlobalClass(env, SlashName(config.activityClass))) {
      jfieldID field = env->GetStaticFieldID(cls, config.activityField.c_str(),
                                             config.activityType.c_str());
      if (field) {
        jobject a = env->GetStaticObjectField(cls, field);
        if (a) {
          activity = env->NewGlobalRef(a);
          env->DeleteLocalRef(a);
        } else {
          why = "the field is null";
        }
      }
      env->DeleteGlobalRef(cls);
    }
    if (auto e = TakeException(env)) why = *e;
    if (!activity) {
      Log::Error(Str("host activity ", config.activityClass, ".", config.activityField,
                     " not available (", why, "); activity arguments are passed as null"));
    }
    return activity;
  }

  jstring NewText(JNIEnv* env, std::string_view text) {
    utf16.clear();
    AppendUtf16(text, utf16);
    return env->NewString(reinterpret_cast<const jchar*>(utf16.data()),
                          static_cast<jsize>(utf16.size()));
  }
};

JniHostBridge::JniHostBridge(JniHostConfig config) : state_(std::make_unique<State>()) {
  state_->config = std::move(config);
  g_closing.store(false);
  {
    // The queue is ready before the native method is bound: a host thread may message the game the
    // moment it is, and its first messages must not be dropped.
    std::lock_guard lock(g_targetMutex);
    g_target = &Messages();
  }
  JNIEnv* env = jni::Env();
  if (!env) {
    Log::Error("JNI host: no JVM is running; host calls are ignored");
    state_->noVmReported = true;
  } else {
    std::lock_guard lock(state_->mutex);
    state_->objectClass = state_->GlobalClass(env, "java/lang/Object");
    if (state_->objectClass)
      state_->toString = env->GetMethodID(state_->objectClass, "toString", "()Ljava/lang/String;");
    state_->TakeException(env);

    const JniHostConfig& c = state_->config;
    if (!c.callbackClass.empty()) {
      const size_t cls = state_->ClassFor(env, c.callbackClass);
      if (jclass ref = state_->classes[cls].ref) {
        JNINativeMethod native{const_cast<char*>(c.callbackMethod.c_str()),
                               const_cast<char*>(kCallbackSignature),
                               reinterpret_cast<void*>(&SendMessageToGame)};
        if (env->RegisterNatives(ref, &native, 1) != JNI_OK) {
          const auto why = state_->TakeException(env);
          Log::Error(Str("JNI host: cannot register ", c.callbackClass, ".", c.callbackMethod,
                         kCallbackSignature, " (", why.value_or("RegisterNatives failed"),
                         "); the host cannot message the game"));
        }
      }
    }
  }
}

namespace {

// What the shutdown hook's thread and the closing bridge share: the thread may outlive the wait
// (a hook that blocks), so it holds its own copy and never touches the bridge.
struct HookCall {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  std::string threw;
};

// Calls the host's shutdown hook and waits for it at most kCloseWait. The hook runs on a thread
// of its own, so a host that blocks in it costs the exit only the bounded wait; after that the
// thread is left to the VM and ends with the process.
void CallShutdownHook(JNIEnv* env, jclass cls, jmethodID hook, const std::string& className) {
  // A reference of its own: the bridge deletes its references once the wait is over.
  auto classRef = static_cast<jclass>(env->NewGlobalRef(cls));
  auto call = std::make_shared<HookCall>();
  std::thread([call, classRef, hook] {
    std::string threw;
    if (JNIEnv* own = jni::Env()) {
      own->CallStaticVoidMethod(classRef, hook);
      if (jthrowable t = own->ExceptionOccurred()) {
        own->ExceptionClear();
        threw = "an exception";
        jclass type = own->GetObjectClass(t);
        jmethodID toString = type ? own->GetMethodID(type, "toString", "()Ljava/lang/String;") : nullptr;
        auto text = toString ? static_cast<jstring>(own->CallObjectMethod(t, toString)) : nullptr;
        if (own->ExceptionCheck()) own->ExceptionClear();
        else if (text) threw = ToUtf8(own, text);
        if (text) own->DeleteLocalRef(text);
        if (type) own->DeleteLocalRef(type);
        own->DeleteLocalRef(t);
      }
      own->DeleteGlobalRef(classRef);
    }
    std::lock_guard lock(call->mutex);
    call->finished = true;
    call->threw = std::move(threw);
    call->done.notify_all();
  }).detach();
  std::unique_lock lock(call->mutex);
  if (!call->done.wait_for(lock, kCloseWait, [&] { return call->finished; })) {
    Log::Warning(Str("JNI host: ", className, ".", kShutdownHook, " did not return within 2 s; going on"));
  } else if (!call->threw.empty()) {
    Log::Warning(Str("JNI host: ", className, ".", kShutdownHook, " threw ", call->threw));
  }
}

}  // namespace

JniHostBridge::~JniHostBridge() {
  // Nothing of the game may run for the host once shutdown began: first close the door, then tell
  // the host (its hook stops and joins its threads), unbind the native method so a late Java call
  // fails in Java instead of entering the game, and wait for calls already inside to leave.
  g_closing.store(true);
  JNIEnv* env = jni::Env();
  std::lock_guard lock(state_->mutex);
  const JniHostConfig& c = state_->config;
  if (env && !c.callbackClass.empty()) {
    for (const auto& entry : state_->classes) {
      if (!entry.ref || entry.name != c.callbackClass) continue;
      if (jmethodID hook = env->GetStaticMethodID(entry.ref, kShutdownHook, "()V")) {
        CallShutdownHook(env, entry.ref, hook, c.callbackClass);
      } else {
        state_->TakeException(env);  // NoSuchMethodError: the hook is optional
      }
      env->UnregisterNatives(entry.ref);
      state_->TakeException(env);
    }
  }
  const auto until = std::chrono::steady_clock::now() + kCloseWait;
  while (g_callsInside.load() > 0 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (g_callsInside.load() > 0)
    Log::Warning("JNI host: a host thread is still inside the message callback after 2 s; going on");
  {
    std::lock_guard targetLock(g_targetMutex);
    if (g_target == &Messages()) g_target = nullptr;
  }
  if (!env) return;
  for (auto& entry : state_->classes)
    if (entry.ref) env->DeleteGlobalRef(entry.ref);
  if (state_->objectClass) env->DeleteGlobalRef(state_->objectClass);
  if (state_->activity) env->DeleteGlobalRef(state_->activity);
}

JniHostConfig DesktopJvmHostConfig() {
  JniHostConfig config;
  const std::string service = SlashName(HostServiceClass());
  const size_t slash = service.rfind('/');
  config.activityClass = (slash == std::string::npos ? std::string() : service.substr(0, slash + 1)) + "GameActivity";
  config.activityType = kObjectType;
  return config;
}

std::string JniHostBridge::Signature(const HostArgs& args, HostReturn returns,
                                     std::string_view activityType) {
  std::string s = "(";
  for (const HostArg& a : args) {
    switch (a.index()) {
      case kIntArg: s += 'I'; break;
      case kTextArg: s += kStringType; break;
      case kActivityArg: s += activityType; break;
      default: break;
    }
  }
  s += ')';
  switch (returns) {
    case HostReturn::None: s += 'V'; break;
    case HostReturn::String: s += kStringType; break;
    case HostReturn::Object: s += kObjectType; break;
  }
  return s;
}

std::optional<std::string> JniHostBridge::CallStatic(std::string_view hostClass,
                                                     std::string_view method,
                                                     const HostArgs& args, HostReturn returns) {
  if (args.Overflowed()) {
    Log::Error(Str("host call ", hostClass, ".", method, " has more than ", HostArgs::kMaxCount,
                   " arguments; not called"));
    return std::nullopt;
  }
  std::lock_guard lock(state_->mutex);
  JNIEnv* env = jni::Env();
  if (!env) {
    if (!state_->noVmReported) Log::Error("JNI host: no JVM is running; host calls are ignored");
    state_->noVmReported = true;
    return std::nullopt;
  }
  const size_t cls = state_->ClassFor(env, hostClass);
  jclass clsRef = state_->classes[cls].ref;
  if (!clsRef) return std::nullopt;
  const jmethodID id = state_->MethodFor(env, cls, method, args, returns).id;
  if (!id) return std::nullopt;

  std::array<jvalue, HostArgs::kMaxCount> values{};
  std::array<jobject, HostArgs::kMaxCount> locals{};
  size_t localCount = 0;
  bool ready = true;
  for (size_t i = 0; i < args.Size() && ready; ++i) {
    if (const int* n = std::get_if<int>(&args[i])) {
      values[i].i = *n;
    } else if (const std::string_view* text = std::get_if<std::string_view>(&args[i])) {
      jstring s = state_->NewText(env, *text);
      ready = s != nullptr;
      values[i].l = s;
      if (s) locals[localCount++] = s;
    } else {
      values[i].l = state_->Activity(env);
    }
  }

  jobject result = nullptr;
  if (ready) {
    if (returns == HostReturn::None) {
      env->CallStaticVoidMethodA(clsRef, id, values.data());
    } else {
      result = env->CallStaticObjectMethodA(clsRef, id, values.data());
    }
  }
  for (size_t i = 0; i < localCount; ++i) env->DeleteLocalRef(locals[i]);

  if (auto why = state_->TakeException(env)) {
    if (result) env->DeleteLocalRef(result);
    Log::Error(Str("host call ", hostClass, ".", method, ready ? " threw " : " failed: ", *why,
                   "; the game goes on"));
    return std::nullopt;
  }
  if (!result) return std::nullopt;
  std::string text = returns == HostReturn::String
                         ? ToUtf8(env, static_cast<jstring>(result))
                         : state_->Describe(env, result);
  env->DeleteLocalRef(result);
  return text;
}

}  // namespace carvex
