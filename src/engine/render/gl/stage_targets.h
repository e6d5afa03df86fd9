#pragma once
// StageTargets: the offscreen pictures of render stages. Each stage texture name gets a
// multisampled framebuffer to draw into and a plain texture it resolves into; the texture is
// named in the TextureCache, so the UI shows it by the stage's name. Targets that no stage drew
// for a while are dropped. Internal to the GL renderer.

#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace carvex::gl {

class TextureCache;

class StageTargets {
 public:
  /// Frames a target is kept without being drawn.
  static constexpr uint64_t kKeepFrames = 300;

  StageTargets() { targets_.reserve(4); }
  ~StageTargets() = default;
  StageTargets(const StageTargets&) = delete;
  StageTargets& operator=(const StageTargets&) = delete;

  /// Makes (or keeps) the target `name` of `width` x `height` pixels with up to `samples`
  /// samples and binds it for drawing. False (logged once per name) when the driver refuses it.
  bool Begin(std::string_view name, int width, int height, int samples, TextureCache& textures,
             uint64_t frame);
  /// Resolves the target that Begin bound into its texture.
  void End();
  /// Targets not drawn in `frame` show nothing (their views draw their own colour) rather than a
  /// stale picture; they keep their buffers for when their stage draws again.
  void HideUndrawn(uint64_t frame, TextureCache& textures);
  /// Drops targets not drawn for kKeepFrames frames.
  void Collect(uint64_t frame, TextureCache& textures);
  /// Forgets every target (deleting them unless the context is gone).
  void Release(bool deleteGl, TextureCache& textures);

  size_t Count() const { return targets_.size(); }

 private:
  struct Target {
    std::string name;
    int width = 0, height = 0, samples = 0;
    GLuint drawFbo = 0, drawColor = 0, drawDepth = 0;  ///< multisampled (or plain depth)
    GLuint resolveFbo = 0, texture = 0;
    uint64_t lastFrame = 0;
    bool failed = false;
  };
  bool Make(Target& t, int width, int height, int samples);
  static void Free(Target& t, bool deleteGl);

  std::vector<Target> targets_;
  Target* current_ = nullptr;
};

}  // namespace carvex::gl
