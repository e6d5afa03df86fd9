#pragma once
// What the sound manager reports about a play request, to the success and failure handlers.

#include <any>
#include <string_view>

namespace carvex {

/// Why a play request did not start a sound.
enum class PlaySoundError {
  UnknownGroup,  ///< no sound group of that name
  AssetMissing,  ///< the clip is missing or cannot be decoded (the device logged which)
  NoFreeAgent,   ///< every agent of the group plays a sound of higher priority
  DeviceError,   ///< the device refused to play the clip
};

/// Name of an error for log lines ("UnknownGroup").
const char* PlaySoundErrorName(PlaySoundError error);

/// A sound that started. Valid during the handler call only.
struct PlaySoundSuccess {
  int serialId;
  std::string_view assetPath;
  std::string_view groupName;
  int loadPriority;
  const std::any& userData;
};

/// A play request that started nothing. Valid during the handler call only.
struct PlaySoundFailure {
  std::string_view assetPath;
  std::string_view groupName;
  int loadPriority;
  PlaySoundError error;
  std::string_view message;
  const std::any& userData;
};

}  // namespace carvex
