#pragma once
// FontLibrary: the fonts the UI draws with, opened from asset paths with SDL2_ttf, and their
// metrics in em units (advances cached per character). An empty or unloadable path falls back
// to the game's UI font (logged once per path); a character the font lacks is logged once and
// advances half an em. Main thread only. Internal to the GL renderer and its text measurer.

#include <SDL_ttf.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/render/gl/string_hash.h"

namespace carvex::gl {

/// One opened font and what is known of it, in em units (multiply by the em size).
struct FontFace {
  int id = 0;                  ///< small number for glyph keys
  std::string path;
  TTF_Font* font = nullptr;
  int currentSize = 0;         ///< pixel size the TTF font is set to now
  float ascent = 0.0f;         ///< top of the font's line box above the baseline
  float descent = 0.0f;        ///< bottom of the line box, below the baseline (negative)
  float lineSkip = 1.2f;       ///< baseline to baseline
  float inkCentre = 0.38f;     ///< height of the middle of capitals and ideographs
  std::unordered_map<char32_t, float> advances;
  std::unordered_set<char32_t> missing;  ///< characters already reported missing
};

/// A glyph rasterised at one pixel size: coverage rows top to bottom.
struct GlyphBitmap {
  int width = 0, height = 0;
  int left = 0;  ///< pixels from the pen to the bitmap's left edge
  int top = 0;   ///< pixels from the baseline up to the bitmap's top row
  std::vector<uint8_t> coverage;
};

class FontLibrary {
 public:
  /// The font every UI text falls back to.
  static constexpr std::string_view kDefaultFont = "Assets/Project/Fonts/CarvexUI.otf";

  FontLibrary();
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  /// The face for a font asset path (the default font when it is empty or fails); nullptr
  /// when no font can be opened at all.
  FontFace* Face(std::string_view path);
  /// Advance of a character in em units.
  float Advance(FontFace& face, char32_t c);
  /// Rasterises a character at `pixelSize`; false for characters with no ink (spaces) or none
  /// in the font.
  bool Rasterise(FontFace& face, char32_t c, int pixelSize, GlyphBitmap& out);

 private:
  FontFace* Open(const std::string& path);
  bool SetSize(FontFace& face, int pixelSize);

  bool ttfReady_ = false;
  std::vector<std::unique_ptr<FontFace>> faces_;
  /// Path -> face (failed paths map to the default face, or to nullptr).
  std::unordered_map<std::string, FontFace*, StringHash, std::equal_to<>> byPath_;
};

}  // namespace carvex::gl
