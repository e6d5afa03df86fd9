#pragma once
// SoundGroupConfig: one sound group as written in the sound manager's data on the launch scene
// object (field "groups": [{"name": "Sound", "agentCount": 8}, ...]).

#include <string>

namespace carvex {

struct SoundGroupConfig {
  std::string name;
  int agentCount = 1;   ///< sounds the group plays at once
  bool muted = false;
  float volume = 1.0f;  ///< 0..1
  /// Plays through the device's music channel: streamed from the file, one track at a time (so
  /// exactly one agent). One group per manager may be a music group.
  bool music = false;
};

}  // namespace carvex
