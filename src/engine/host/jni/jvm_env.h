#pragma once
// Inside the JNI host only: the process's JavaVM and the calling thread's JNIEnv.

#include <jni.h>

namespace carvex::jni {

/// The VM, or nullptr when none was started or adopted.
JavaVM* Vm();
/// The calling thread's environment, attaching the thread when it is not yet attached (and
/// detaching it again when the thread ends). nullptr without a VM.
JNIEnv* Env();

}  // namespace carvex::jni
