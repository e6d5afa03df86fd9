/*
 * Supplies the host's class names from build-time macros with fallbacks, and compares names
 * character by character so that "a.b" equals "a/b".
 */
#include "engine/host/host_classes.h"

#ifndef CARVEX_HOST_SERVICE_CLASS
#define CARVEX_HOST_SERVICE_CLASS "com/carvex/game/JniService"
#endif
#ifndef CARVEX_HOST_TOOLBOX_CLASS
#define CARVEX_HOST_TOOLBOX_CLASS "com/marmot/toolbox/MarmotToolbox"
#endif

namespace carvex {

std::string_view HostServiceClass() { return CARVEX_HOST_SERVICE_CLASS; }
std::string_view HostToolboxClass() { return CARVEX_HOST_TOOLBOX_CLASS; }

bool SameHostClass(std::string_view a, std::string_view b) {
  // Each separator is a single character, so names of different lengths can never match.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] == '.' ? '/' : a[i];
    const char y = b[i] == '.' ? '/' : b[i];
    if (x != y) return false;
  }
  return true;
}

}  // namespace carvex
