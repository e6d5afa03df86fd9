#pragma once
// PlaySoundParams: how one sound plays, given with each play request to the sound manager.

namespace carvex {

struct PlaySoundParams {
  bool loop = false;           ///< repeat until stopped
  /// Who wins an agent when every agent of the group is busy: a higher number replaces a lower
  /// one; on a tie the new sound replaces the oldest one.
  int priority = 0;
  float volumeInGroup = 1.0f;  ///< 0..1, multiplied by the group's volume
  float fadeInSeconds = 0.0f;  ///< rise from silence over this long, real seconds (0: at once)
  /// 0 plays flat (2D), 1 fully positioned at the bound object. Kept with the sound; the mix is
  /// flat for now.
  float spatialBlend = 0.0f;
};

}  // namespace carvex
