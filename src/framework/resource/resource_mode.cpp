/*
 * Maps each mode to its fixed name; a value outside the enum falls past the switch and gives
 * "Unspecified".
 */
#include "framework/resource/resource_mode.h"

namespace carvex {

const char* ResourceModeName(ResourceMode mode) {
  switch (mode) {
    case ResourceMode::Unspecified: return "Unspecified";
    case ResourceMode::Package: return "Package";
    case ResourceMode::Updatable: return "Updatable";
    case ResourceMode::UpdatableWhilePlaying: return "UpdatableWhilePlaying";
  }
  return "Unspecified";
}

}  // namespace carvex
