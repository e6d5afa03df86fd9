/*
 * Keeps rasterised glyphs in one texture and finds them again by face, raster size and character.
 * A miss in Get rasterises the glyph, packs it and uploads its coverage. When packing fails, new
 * glyphs are refused until BeginFrame empties the atlas, so entries already handed out stay valid
 * for the rest of the frame.
 */
#include "engine/render/gl/glyph_atlas.h"

#include <algorithm>
#include <vector>

#include "engine/core/log.h"

namespace carvex::gl {
namespace {

constexpr int kRasterSizes[] = {12, 16, 20, 24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 200};
constexpr int kPadding = 1;

}  // namespace

int GlyphAtlas::RasterSize(float pixels) {
  for (int s : kRasterSizes)
    if (static_cast<float>(s) >= pixels - 0.5f) return s;
  return kRasterSizes[std::size(kRasterSizes) - 1];
}

GLuint GlyphAtlas::Texture() {
  if (!texture_) {
    const std::vector<uint8_t> zeros(static_cast<size_t>(kSize) * kSize, 0);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kSize, kSize, 0, GL_RED, GL_UNSIGNED_BYTE, zeros.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    // A new texture holds no glyphs, so entries and shelves from an earlier one must go.
    Clear();
  }
  return texture_;
}

void GlyphAtlas::Clear() {
  glyphs_.clear();
  shelfX_ = shelfY_ = shelfHeight_ = 0;
  full_ = false;
}

void GlyphAtlas::BeginFrame() {
  if (!full_) return;
  Log::Info("[render] the glyph atlas is full; it starts again empty");
  Clear();
}

// Fills a shelf left to right, then opens the next below its tallest glyph. A 10x20 glyph takes
// 11x21 with padding: the first sits at (0, 0), the second at (11, 0).
bool GlyphAtlas::Pack(int width, int height, int& x, int& y) {
  const int w = width + kPadding, h = height + kPadding;
  if (w > kSize || h > kSize) return false;
  if (shelfX_ + w > kSize) {
    shelfY_ += shelfHeight_;
    shelfX_ = 0;
    shelfHeight_ = 0;
  }
  if (shelfY_ + h > kSize) return false;
  x = shelfX_;
  y = shelfY_;
  shelfX_ += w;
  shelfHeight_ = std::max(shelfHeight_, h);
  return true;
}

const AtlasGlyph* GlyphAtlas::Get(FontLibrary& fonts, FontFace& face, int rasterSize,
                                  char32_t c) {
  // The character fills the low 24 bits (Unicode needs 21), the raster size starts at bit 24 and
  // the face id at bit 40.
  const uint64_t key = (static_cast<uint64_t>(face.id) << 40) |
                       (static_cast<uint64_t>(rasterSize) << 24) | static_cast<uint64_t>(c);
  auto it = glyphs_.find(key);
  if (it != glyphs_.end()) return &it->second;
  if (full_) return nullptr;
  // Fetched before packing, because making the texture resets the shelves.
  const GLuint texture = Texture();
  AtlasGlyph g;
  if (fonts.Rasterise(face, c, rasterSize, bitmap_)) {
    int x = 0, y = 0;
    if (!Pack(bitmap_.width, bitmap_.height, x, y)) {
      full_ = true;
      return nullptr;
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    // Rows are tightly packed bytes; the default alignment of 4 would skew widths that are not
    // multiples of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Rows go in top first, so the glyph's top is at the smaller texture coordinate.
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, bitmap_.width, bitmap_.height, GL_RED,
                    GL_UNSIGNED_BYTE, bitmap_.coverage.data());
    const float inv = 1.0f / static_cast<float>(kSize);
    g.ink = true;
    g.uvTopLeft = Vec2(static_cast<float>(x), static_cast<float>(y)) * inv;
    g.uvBottomRight =
        Vec2(static_cast<float>(x + bitmap_.width), static_cast<float>(y + bitmap_.height)) * inv;
    g.left = static_cast<float>(bitmap_.left);
    g.top = static_cast<float>(bitmap_.top);
    g.width = static_cast<float>(bitmap_.width);
    g.height = static_cast<float>(bitmap_.height);
  }
  // Inkless characters are stored too, so they are not rasterised again.
  return &glyphs_.emplace(key, g).first->second;
}

void GlyphAtlas::Release(bool deleteGl) {
  if (deleteGl && texture_) glDeleteTextures(1, &texture_);
  texture_ = 0;
  Clear();
}

}  // namespace carvex::gl
