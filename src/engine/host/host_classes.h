#pragma once
// The host application's Java classes the game talks to. Their names are build settings of the
// host application (CMake cache variables CARVEX_HOST_SERVICE_CLASS and CARVEX_HOST_TOOLBOX_CLASS),
// written slash-separated as JNI expects ("com/carvex/game/JniService").

#include <string_view>

namespace carvex {

/// The host's ad and vibration service class ("showAd", "vibrate", "customMethodByString").
std::string_view HostServiceClass();
/// The publisher's toolbox class (haptics, sharing, package information).
std::string_view HostToolboxClass();

/// True when two class names are the same, reading '.' and '/' as the same separator.
bool SameHostClass(std::string_view a, std::string_view b);

}  // namespace carvex
