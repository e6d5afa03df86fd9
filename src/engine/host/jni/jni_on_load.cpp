// The entry point a JVM calls when it loads the game's native library (System.loadLibrary on
// Android): it hands the app's VM to the JNI host. On the desktop nothing loads the game this way
// and the symbol stays unused; builds where another library of the same shared object exports
// JNI_OnLoad (SDL linked statically) set CARVEX_NO_JNI_ONLOAD and call Jvm::Adopt themselves.

#include <jni.h>

#include "engine/host/jni/jvm.h"

#if !defined(CARVEX_NO_JNI_ONLOAD)
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
  carvex::Jvm::Adopt(vm);
  return JNI_VERSION_1_6;
}
#endif
