#pragma once
// GlyphAtlas: one single-channel texture holding every glyph the UI drew, rasterised by
// FontLibrary at a few pixel sizes (the size nearest above the glyph's size on screen, so text
// stays sharp at any scale). Glyphs are packed in shelves and kept; when the atlas is full it is
// emptied at the start of the next frame and filled again. Internal to the GL renderer.

#include <epoxy/gl.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/gl/font_library.h"

namespace carvex::gl {

/// Where a glyph sits in the atlas and how it lies against the pen, in raster pixels.
struct AtlasGlyph {
  bool ink = false;        ///< false for spaces and missing characters (nothing to draw)
  Vec2 uvTopLeft{0.0f}, uvBottomRight{0.0f};
  float left = 0.0f;       ///< pen to the bitmap's left edge
  float top = 0.0f;        ///< baseline up to the bitmap's top
  float width = 0.0f, height = 0.0f;
};

class GlyphAtlas {
 public:
  static constexpr int kSize = 2048;

  GlyphAtlas() { glyphs_.reserve(1024); }
  ~GlyphAtlas() { Release(true); }
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;

  /// The raster size used for text `pixels` tall on screen.
  static int RasterSize(float pixels);

  /// Empties a full atlas (called before a frame's text is laid out).
  void BeginFrame();
  /// The glyph of `c` at `rasterSize`, rasterised and packed on first use. Null when it does not
  /// fit this frame.
  const AtlasGlyph* Get(FontLibrary& fonts, FontFace& face, int rasterSize, char32_t c);
  /// The atlas texture (made on first use).
  GLuint Texture();

  /// Forgets the texture and every glyph (deleting the texture unless the context is gone).
  void Release(bool deleteGl);

 private:
  bool Pack(int width, int height, int& x, int& y);
  void Clear();

  GLuint texture_ = 0;
  std::unordered_map<uint64_t, AtlasGlyph> glyphs_;
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
  bool full_ = false;
  GlyphBitmap bitmap_;
};

}  // namespace carvex::gl
