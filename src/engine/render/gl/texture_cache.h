#pragma once
// TextureCache: GPU textures by asset path, decoded from PNG with SDL2_image on first use and
// kept until Release. Paths resolve through Paths::ResolveAsset. A texture that cannot be
// loaded is logged once and drawn as plain white, so a missing file never breaks a frame.
// Rows are stored bottom-up, so texture coordinate (0, 0) is the image's bottom-left corner.
// Internal to the GL renderer.

#include <epoxy/gl.h>

#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/math/math.h"
#include "engine/render/gl/string_hash.h"

namespace carvex::gl {

class TextureCache {
 public:
  TextureCache() = default;
  ~TextureCache() { Release(true); }
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  /// The texture at `assetPath`; the white texture for an empty path or a failed load. A
  /// runtime name ("#...") gives its named texture, or white while there is none.
  GLuint Get(std::string_view assetPath);
  /// Names a texture the renderer made itself ("#SkinPreview", a render stage's picture), so
  /// that Get finds it by that name. The cache does not own it: ForgetNamed before deleting it.
  void SetNamed(std::string_view name, GLuint id);
  void ForgetNamed(std::string_view name);
  /// True for names of textures made while running ("#..."): never loaded from a file.
  static bool IsRuntimeName(std::string_view name) { return !name.empty() && name.front() == '#'; }

  /// A 1 x 1 opaque white texture (what untextured surfaces sample).
  GLuint White();
  /// Size in texels of a loaded texture; (0, 0) when it is not loaded.
  Vec2 Size(std::string_view assetPath) const;
  /// True once `assetPath` was loaded or failed to load (Get then costs a lookup only).
  bool Known(std::string_view assetPath) const;
  /// Loads tried so far (each path once, again after a Release).
  size_t Loads() const { return loads_; }
  /// Textures loaded so far (failed ones not counted).
  size_t LoadedCount() const;

  /// Forgets every GPU texture (deleting them unless the context is gone); they load again on
  /// next use. Paths that failed stay failed.
  void Release(bool deleteGl);

 private:
  struct Entry {
    GLuint id = 0;
    int width = 0, height = 0;
    bool failed = false;
  };
  Entry Load(const std::string& assetPath) const;

  std::unordered_map<std::string, Entry, StringHash, std::equal_to<>> entries_;
  std::unordered_map<std::string, GLuint, StringHash, std::equal_to<>> named_;
  GLuint white_ = 0;
  mutable size_t loads_ = 0;
};

}  // namespace carvex::gl
