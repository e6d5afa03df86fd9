/*
 * Breaks a label into lines and adds them to the draw list as text runs. BreakTextLines works on
 * bytes and widths alone; Lines caches its result for AppendDraw and PreferredHeight. For keyed
 * texts, Resolve fills `text` from the world's text source and registers the label with the UI
 * system. The runs are views into `text`, so it must stay unchanged until the list is drawn.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/world.h"
#include "engine/ui/estimate_text_measurer.h"
#include "engine/ui/text_source.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/utf8.h"

namespace carvex {

// One greedy pass that remembers the last possible break. With letters and spaces 5 wide and
// maxWidth 20, "ab cd" overflows at 'd': bytes [0, 2) are pushed with width 10, the space is
// dropped, and the next line starts at 'c'.
void BreakTextLines(std::string_view text, std::string_view font, float size, bool wrap,
                    float maxWidth, const TextMeasurer& measurer, std::vector<TextLine>& out) {
  out.clear();
  // A rect with no width cannot wrap anything: the text overflows instead of stacking letters.
  wrap = wrap && maxWidth > 0.0f;
  const auto push = [&](size_t b, size_t e, float w) {
    out.push_back({static_cast<uint32_t>(b), static_cast<uint32_t>(e), w});
  };
  // The last place the line may break: content ends at `end`, the next line starts at `next`.
  struct Break {
    size_t end = 0, next = 0;
    float width = 0.0f;
    bool valid = false;
  } brk;
  size_t lineStart = 0;
  float lineWidth = 0.0f;
  bool prevWide = false, prevSpace = false;
  for (size_t pos = 0; pos < text.size();) {
    const size_t at = pos;
    const char32_t c = DecodeUtf8(text, pos);
    if (c == U'\n') {
      // Spaces before the newline are left out of the line and its width; two newlines in a row
      // give an empty line.
      push(lineStart, prevSpace && brk.valid ? brk.end : at,
           prevSpace && brk.valid ? brk.width : lineWidth);
      lineStart = pos;
      lineWidth = 0.0f;
      brk = {};
      prevWide = prevSpace = false;
      continue;
    }
    const float advance = measurer.Advance(font, size, c);
    if (c == U' ') {
      // Spaces hang past the edge; the line breaks after the run of spaces.
      if (!prevSpace)
        brk = {at, pos, lineWidth, true};
      else
        brk.next = pos;
      lineWidth += advance;
      prevSpace = true;
      prevWide = false;
      continue;
    }
    const bool wide = IsWideChar(c);
    // CJK text may break on either side of a wide character, except before closing punctuation.
    if ((wide || prevWide) && at > lineStart && !prevSpace && !IsNoLineStartChar(c))
      brk = {at, at, lineWidth, true};
    if (wrap && at > lineStart && lineWidth + advance > maxWidth) {
      if (brk.valid && brk.next > lineStart) {
        push(lineStart, brk.end, brk.width);
        lineStart = brk.next;
        // The characters between the break and `at` move to the new line, so their width is
        // measured again.
        lineWidth = measurer.Width(font, size, text.substr(lineStart, at - lineStart));
      } else {
        push(lineStart, at, lineWidth);  // one word wider than the rect: cut it
        lineStart = at;
        lineWidth = 0.0f;
      }
      brk = {};
    }
    lineWidth += advance;
    prevWide = wide;
    prevSpace = false;
  }
  // Empty text gives no lines, and a final newline adds no empty line after it.
  if (lineStart < text.size()) {
    if (prevSpace && brk.valid && brk.end >= lineStart)
      push(lineStart, brk.end, brk.width);
    else
      push(lineStart, text.size(), lineWidth);
  }
}

void Text::OnCreated() {
  Graphic::OnCreated();
  if (!key.empty()) Resolve();
}

// An empty key makes Resolve return early, so the previous words stay.
void Text::SetKey(std::string newKey, std::vector<std::string> newArgs) {
  key = std::move(newKey);
  args = std::move(newArgs);
  Resolve();
}

// Registers once. Without a UI system the flag stays false, and the next Resolve tries again.
void Text::Track() {
  if (tracked_) return;
  if (UISystem* ui = UISystem::Of(GetWorld())) {
    ui->TrackKeyedText(*this);
    tracked_ = true;
  }
}

void Text::Resolve() {
  if (key.empty()) return;
  Track();
  UISystem* ui = UISystem::Of(GetWorld());
  TextSource* source = ui ? ui->GetTextSource() : nullptr;
  // With no text source the key itself is shown.
  text = FormatText(source ? source->Lookup(key) : std::string_view(key), args);
}

const std::vector<TextLine>& Text::Lines(const TextMeasurer& measurer) const {
  return Lines(measurer, Rect().LocalRect().size.x);
}

// The cache holds one result, so a call with another width or measurer overwrites the lines an
// earlier reference points to. Width matters only when wrapping.
const std::vector<TextLine>& Text::Lines(const TextMeasurer& measurer, float width) const {
  Cache& c = cache_;
  if (c.measurer == &measurer && c.fontSize == fontSize && c.wrap == wrap &&
      (!wrap || c.width == width) && c.text == text && c.font == font)
    return c.lines;
  c.measurer = &measurer;
  c.fontSize = fontSize;
  c.wrap = wrap;
  c.width = width;
  c.text = text;
  c.font = font;
  const float size = std::isfinite(fontSize) && fontSize > 0.0f ? fontSize : 0.0f;
  BreakTextLines(text, font, size, wrap, width, measurer, c.lines);
  return c.lines;
}

// Uses its own vector so the cached wrapped lines survive.
float Text::PreferredWidth(const TextMeasurer& measurer) const {
  std::vector<TextLine> lines;
  BreakTextLines(text, font, fontSize, false, 0.0f, measurer, lines);
  float w = 0.0f;
  for (const TextLine& l : lines) w = std::max(w, l.width);
  return w;
}

float Text::PreferredHeight(const TextMeasurer& measurer) const {
  return static_cast<float>(Lines(measurer).size()) * measurer.LineHeight(font, fontSize) *
         lineSpacing;
}

void Text::AppendDraw(DrawList& out, const DrawContext& ctx) const {
  const TextMeasurer& m = ctx.measurer ? *ctx.measurer : EstimateTextMeasurer::Instance();
  const Rect2& rect = ctx.rect;
  const std::vector<TextLine>& lines = Lines(m, rect.size.x);
  if (lines.empty()) return;
  const float lineHeight = m.LineHeight(font, fontSize) * lineSpacing;
  const float total = lineHeight * static_cast<float>(lines.size());
  const float vf = VerticalFactor(alignment);
  // Top edge of the first line, with y going up. In a rect from y 0 to 100, two lines of 30 and a
  // factor of 0.5 give 50 + 30 = 80, so the line boxes start at 50 and 20.
  const float top = rect.min.y + vf * rect.size.y + (1.0f - vf) * total;
  const std::string_view all(text);
  const bool outlined = outlineWidth > 0.0f && outlineColor.a > 0.0f;
  // Eight copies around the text, in the outline colour, make the outline; the text goes on top.
  static constexpr float kDirections[8][2] = {{1, 0},       {0.7071f, 0.7071f},  {0, 1},  {-0.7071f, 0.7071f},
                                              {-1, 0},      {-0.7071f, -0.7071f}, {0, -1}, {0.7071f, -0.7071f}};
  for (size_t i = 0; i < lines.size(); ++i) {
    const TextLine& l = lines[i];
    if (l.end <= l.begin) continue;  // an empty line still takes its height
    const Rect2 lineRect{{rect.min.x, top - lineHeight * static_cast<float>(i + 1)}, {rect.size.x, lineHeight}};
    const std::string_view run = all.substr(l.begin, l.end - l.begin);
    const int copies = outlined ? 8 : 0;
    // The last pass, k == copies, is the text itself; without an outline it is the only one. An
    // outlined line adds nine commands.
    for (int k = 0; k <= copies; ++k) {
      DrawCommand& c = BeginCommand(out, ctx, DrawKind::TextRun);
      c.rect = lineRect;
      if (k < copies) {
        c.rect.min += Vec2(kDirections[k][0], kDirections[k][1]) * outlineWidth;
        const Color own = c.color;
        c.color = outlineColor;
        c.color.a *= own.a;
      }
      c.text = run;
      c.font = font;
      c.fontSize = fontSize;
      c.alignment = alignment;
    }
  }
}

}  // namespace carvex
