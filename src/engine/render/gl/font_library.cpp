/*
 * Opens fonts through SDL_ttf and measures and rasterises their characters. Face finds or opens a
 * font by path, and the pointer it returns stays valid until the library is destroyed, since
 * faces_ owns each face on the heap. Advance and Rasterise share one TTF_Font per face whose pixel
 * size changes between calls, so both go through SetSize before they read metrics.
 */
#include "engine/render/gl/font_library.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/media_check.h"
#include "engine/core/paths.h"
#include "engine/core/quote.h"

namespace carvex::gl {
namespace {

// Metrics are read at this pixel size and kept in em units.
constexpr int kMeasureSize = 128;

std::string CodePoint(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

}  // namespace

FontLibrary::FontLibrary() {
  ttfReady_ = TTF_Init() == 0;
  if (!ttfReady_) Log::Error(Str("[render] SDL_ttf does not start: ", TTF_GetError()));
  byPath_.reserve(16);
}

FontLibrary::~FontLibrary() {
  // Fonts have to be closed while SDL_ttf is still running, so this comes before TTF_Quit.
  for (auto& f : faces_)
    if (f->font) TTF_CloseFont(f->font);
  faces_.clear();
  if (ttfReady_) TTF_Quit();
}

FontFace* FontLibrary::Open(const std::string& path) {
  if (!ttfReady_) return nullptr;
  const std::string file = Paths::ResolveAsset(path);
  if (std::string why; !CheckFontFile(file, why)) {
    Log::Warning(Str("[render] font ", Quote(path), " cannot be opened (", why, ")"));
    return nullptr;
  }
  TTF_Font* font = TTF_OpenFont(file.c_str(), kMeasureSize);
  if (!font) {
    Log::Warning(Str("[render] font ", path, " cannot be opened (", TTF_GetError(), ")"));
    return nullptr;
  }
  TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
  auto face = std::make_unique<FontFace>();
  face->id = static_cast<int>(faces_.size());
  face->path = path;
  face->font = font;
  face->currentSize = kMeasureSize;
  const float em = static_cast<float>(kMeasureSize);
  face->ascent = static_cast<float>(TTF_FontAscent(font)) / em;
  face->descent = static_cast<float>(TTF_FontDescent(font)) / em;
  // The floor of half an em keeps lines apart when a font reports a tiny or zero line skip.
  face->lineSkip = std::max(static_cast<float>(TTF_FontLineSkip(font)) / em, 0.5f);
  // Texts are centred on their ink, not on the font's line box (whose top often leaves room
  // for accents): the middle of a capital and of an ideograph.
  float low = 0.0f, high = 0.0f;
  int found = 0;
  for (char32_t c : {U'H', U'\u5173'}) {
    int minx, maxx, miny, maxy, advance;
    if (!TTF_GlyphIsProvided32(font, c) ||
        TTF_GlyphMetrics32(font, c, &minx, &maxx, &miny, &maxy, &advance) != 0 || maxy <= miny)
      continue;
    low += static_cast<float>(miny) / em;
    high += static_cast<float>(maxy) / em;
    ++found;
  }
  // Averages the middles of the glyphs found. With H from 0 to 0.72 and the ideograph from -0.08
  // to 0.84, low is -0.08 and high 1.56, giving 1.48 * 0.5 / 2 = 0.37. With neither glyph it is
  // the middle of the line box.
  face->inkCentre = found ? (low + high) * 0.5f / static_cast<float>(found)
                          : (face->ascent + face->descent) * 0.5f;
  face->advances.reserve(256);
  faces_.push_back(std::move(face));
  return faces_.back().get();
}

FontFace* FontLibrary::Face(std::string_view path) {
  if (path.empty()) path = kDefaultFont;
  auto it = byPath_.find(path);
  if (it != byPath_.end()) return it->second;
  std::string key(path);
  FontFace* face = Open(key);
  // The path test ends the recursion: a default font that fails is not tried again from here.
  if (!face && path != kDefaultFont) {
    face = Face(kDefaultFont);
    if (face) Log::Warning(Str("[render] texts in ", key, " use ", kDefaultFont, " instead"));
  }
  // Failures are stored too, so a bad path is opened and logged once. The iterator from the lookup
  // is not reused, because the nested call may have rehashed the map.
  byPath_.emplace(std::move(key), face);
  return face;
}

bool FontLibrary::SetSize(FontFace& face, int pixelSize) {
  // Setting the size makes SDL_ttf drop its cached glyphs, so an unchanged size returns early.
  if (face.currentSize == pixelSize) return true;
  if (TTF_SetFontSize(face.font, pixelSize) != 0) return false;
  face.currentSize = pixelSize;
  return true;
}

float FontLibrary::Advance(FontFace& face, char32_t c) {
  auto it = face.advances.find(c);
  if (it != face.advances.end()) return it->second;
  // This value stands, and is cached, when the glyph is missing or cannot be measured.
  float advance = 0.5f;
  int minx, maxx, miny, maxy, pixels;
  if (!TTF_GlyphIsProvided32(face.font, c)) {
    if (face.missing.insert(c).second)
      Log::Warning(Str("[render] font ", face.path, " has no glyph for ", CodePoint(c)));
  } else if (SetSize(face, kMeasureSize) &&
             TTF_GlyphMetrics32(face.font, c, &minx, &maxx, &miny, &maxy, &pixels) == 0) {
    advance = static_cast<float>(pixels) / static_cast<float>(kMeasureSize);
  }
  face.advances.emplace(c, advance);
  return advance;
}

bool FontLibrary::Rasterise(FontFace& face, char32_t c, int pixelSize, GlyphBitmap& out) {
  // Only the size is reset here; on failure the other fields keep what the caller passed in.
  out.width = out.height = 0;
  if (!TTF_GlyphIsProvided32(face.font, c) || !SetSize(face, pixelSize)) return false;
  int minx, maxx, miny, maxy, advance;
  if (TTF_GlyphMetrics32(face.font, c, &minx, &maxx, &miny, &maxy, &advance) != 0) return false;
  SDL_Surface* s = TTF_RenderGlyph32_Blended(face.font, c, SDL_Color{255, 255, 255, 255});
  if (!s) return false;
  SDL_Surface* argb = s->format->format == SDL_PIXELFORMAT_ARGB8888
                          ? s
                          : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!argb) {
    SDL_FreeSurface(s);
    return false;
  }
  SDL_LockSurface(argb);
  const auto alphaAt = [&](int x, int y) {
    // The pitch is in bytes and may include padding, so rows are stepped on a byte pointer before
    // the cast to pixels.
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                        static_cast<size_t>(y) * argb->pitch);
    return static_cast<uint8_t>(row[x] >> 24);
  };
  // Crop to the ink. The surface's top row is the font's ascent line and its pen starts at
  // -minx when the glyph reaches left of the pen.
  int x0 = argb->w, x1 = -1, y0 = argb->h, y1 = -1;
  for (int y = 0; y < argb->h; ++y)
    for (int x = 0; x < argb->w; ++x)
      if (alphaAt(x, y)) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
  bool ink = x1 >= x0 && y1 >= y0;
  if (ink) {
    out.width = x1 - x0 + 1;
    out.height = y1 - y0 + 1;
    // With minx = -2 the surface starts 2 pixels left of the pen, so ink in column 0 gives left =
    // -2.
    out.left = x0 - std::max(0, -minx);
    // With an ascent of 30 and the first ink in row 8, the top is 22 pixels above the baseline.
    out.top = TTF_FontAscent(face.font) - y0;
    out.coverage.resize(static_cast<size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y)
      for (int x = 0; x < out.width; ++x)
        out.coverage[static_cast<size_t>(y) * out.width + x] = alphaAt(x0 + x, y0 + y);
  }
  SDL_UnlockSurface(argb);
  // Without a conversion both pointers name the same surface, which must be freed once.
  if (argb != s) SDL_FreeSurface(argb);
  SDL_FreeSurface(s);
  return ink;
}

}  // namespace carvex::gl
