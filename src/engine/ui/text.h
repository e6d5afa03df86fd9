#pragma once
// Text: a UTF-8 label drawn in its rect (Chinese included). Lines are broken here, with the
// renderer's measurer when it has one, and each line goes into the draw list as a run; glyphs
// are the renderer's business. A text that shows a `key` takes its words from the world's
// TextSource (the string tables) and looks them up again when the language changes.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/graphic.h"
#include "engine/ui/text_alignment.h"

namespace carvex {

class TextMeasurer;

/// One laid-out line: bytes [begin, end) of the text and its width in canvas units.
struct TextLine {
  uint32_t begin = 0;
  uint32_t end = 0;
  float width = 0.0f;
};

class Text : public Graphic {
 public:
  /// UTF-8 text; '\n' starts a new line. Follows `key` when one is set.
  std::string text;
  /// Key into the string tables. When set, `text` is the key's words in the current language,
  /// with "{0}", "{1}", ... replaced by `args`.
  std::string key;
  std::vector<std::string> args;
  /// Font asset path.
  std::string font;
  /// Em size, canvas units.
  float fontSize = 40.0f;
  TextAlignment alignment = TextAlignment::UpperLeft;
  /// Breaks lines that are wider than the rect (between words, and on either side of CJK
  /// characters); otherwise only at '\n'.
  bool wrap = true;
  /// Line height multiplier.
  float lineSpacing = 1.0f;
  /// Width of an outline around the glyphs, canvas units; 0 for none. Its colour's alpha is
  /// multiplied by the text colour's, so a fading text fades its outline too.
  float outlineWidth = 0.0f;
  Color outlineColor = Color(0.169f, 0.141f, 0.251f, 1.0f);

  /// Shows `value` as it is (no key: a language change leaves it alone).
  void SetText(std::string value) {
    key.clear();
    args.clear();
    text = std::move(value);
  }
  /// Shows the words of `newKey` (with `newArgs` in its placeholders) in the current language.
  void SetKey(std::string newKey, std::vector<std::string> newArgs = {});
  /// Looks the key up again (the UI system does this for every keyed text when the language
  /// changes); a text without a key is left as it is.
  void Resolve();

  /// The lines as they will be drawn (cached until the text, size or width changes).
  const std::vector<TextLine>& Lines(const TextMeasurer& measurer) const;
  /// The lines for a rect `width` canvas units wide.
  const std::vector<TextLine>& Lines(const TextMeasurer& measurer, float width) const;
  /// Width of the widest line without wrapping, and the height of all lines as wrapped now.
  float PreferredWidth(const TextMeasurer& measurer) const;
  float PreferredHeight(const TextMeasurer& measurer) const;

  void AppendDraw(DrawList& out, const DrawContext& ctx) const override;

 protected:
  void OnCreated() override;

 private:
  void Track();

  bool tracked_ = false;  ///< listed with the UI system as a keyed text
  struct Cache {
    std::string text, font;
    float fontSize = -1.0f, width = -1.0f;
    bool wrap = false;
    const TextMeasurer* measurer = nullptr;
    std::vector<TextLine> lines;
  };
  mutable Cache cache_;
};

/// Breaks `text` into lines no wider than `maxWidth` (no limit when `wrap` is false). Exposed for
/// renderers and tools that lay text out the same way.
void BreakTextLines(std::string_view text, std::string_view font, float size, bool wrap,
                    float maxWidth, const TextMeasurer& measurer, std::vector<TextLine>& out);

}  // namespace carvex
