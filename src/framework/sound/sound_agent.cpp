/*
 * Records which sound an agent carries: Start sets the record for a new sound, and Release clears
 * its identity, binding and user data.
 */
#include "framework/sound/sound_agent.h"

#include <utility>

namespace carvex {

const std::string& SoundAgent::AssetPath() const {
  static const std::string kNone;
  return assetPath_ ? *assetPath_ : kNone;
}

void SoundAgent::Start(int serialId, const std::string* assetPath, AudioClipId clip,
                       int loadPriority, const PlaySoundParams& params,
                       const Ref<SceneObject>& binding, std::any&& userData, uint64_t order) {
  serialId_ = serialId;
  assetPath_ = assetPath;
  clip_ = clip;
  loadPriority_ = loadPriority;
  params_ = params;
  binding_ = binding;
  bound_ = !binding.IsEmpty();
  userData_ = std::move(userData);
  startOrder_ = order;
  releasing_ = false;
}

void SoundAgent::Release(bool releasing, uint64_t order) {
  serialId_ = 0;
  assetPath_ = nullptr;
  clip_ = 0;
  binding_.Reset();
  bound_ = false;
  userData_.reset();
  // With `releasing` true the serial id is already 0, yet IsFree stays false, so the tail keeps
  // its channel until a refresh or a new sound.
  releasing_ = releasing;
  releaseOrder_ = order;
}

}  // namespace carvex
