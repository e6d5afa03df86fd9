#pragma once
// DrawList: what the UI draws this frame, in order (first drawn first, so later ones are on top).
// Commands carry geometry in the graphic's local units plus the map from local units to screen
// pixels, so a renderer needs no knowledge of rects, canvases or scaling. Strings are views into
// the UI components: valid until the UI is changed again (a renderer draws the list at once).

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math/math.h"
#include "engine/ui/affine2.h"
#include "engine/ui/rect2.h"
#include "engine/ui/text_alignment.h"

namespace carvex {

class Graphic;

enum class DrawKind : uint8_t {
  Quad,     ///< a textured or plain-colour rectangle, optionally rounded or round
  TextRun,  ///< one line of text
};

/// Outline of a quad; shapes other than Rect are meant for a signed-distance fragment shader.
enum class DrawShape : uint8_t { Rect, RoundedRect, Circle };

/// The side a horizontally filled quad fills from.
enum class FillOrigin : uint8_t { Left, Right };

struct DrawCommand {
  DrawKind kind = DrawKind::Quad;
  /// Local units to screen pixels ((0, 0) at the bottom-left of the window).
  Affine2 transform;
  /// Quads: the whole shape. Text runs: the line box (line height tall, the text rect wide).
  Rect2 rect;
  /// Colour of the graphic (its own alpha included), times any tint.
  Color color = Color::White();
  /// Alpha of the canvas groups above the graphic (multiply it into color.a).
  float alpha = 1.0f;
  /// Sorting order of the canvas it draws in.
  int sortingOrder = 0;
  /// The graphic that made the command (for tools and tests); valid during the frame.
  const Graphic* source = nullptr;

  // Quads.
  /// Texture asset path; empty for a plain colour.
  std::string_view texture;
  /// Texture region mapped onto `rect`, texture coordinates 0..1 (bottom-left origin).
  Rect2 uv = Rect2::Unit();
  DrawShape shape = DrawShape::Rect;
  /// Corner radius of RoundedRect, local units (already limited to half the shorter side).
  float cornerRadius = 0.0f;
  /// Part of the quad shown along x, 0..1, from `fillOrigin`; 1 shows everything.
  float fill = 1.0f;
  FillOrigin fillOrigin = FillOrigin::Left;
  /// The renderer crops `uv` to the rect's aspect ratio by the texture's own size (CoverUv in
  /// image.h): a Cover image whose picture size was not known when the list was made.
  bool cover = false;

  // Text runs.
  std::string_view text;  ///< UTF-8, one line
  std::string_view font;  ///< font asset path
  float fontSize = 0.0f;  ///< em size, local units
  TextAlignment alignment = TextAlignment::UpperLeft;

  /// The visible part of a filled quad in local units, and its texture region.
  Rect2 VisibleRect() const;
  Rect2 VisibleUv() const;
};

class DrawList {
 public:
  DrawList() { commands_.reserve(256); }

  /// Empties the list, keeping its storage for the next frame.
  void Clear() { commands_.clear(); }
  DrawCommand& Add() { return commands_.emplace_back(); }
  void Add(const DrawCommand& c) { commands_.push_back(c); }

  size_t Size() const { return commands_.size(); }
  bool Empty() const { return commands_.empty(); }
  const DrawCommand& operator[](size_t i) const { return commands_[i]; }
  std::vector<DrawCommand>::const_iterator begin() const { return commands_.begin(); }
  std::vector<DrawCommand>::const_iterator end() const { return commands_.end(); }

 private:
  std::vector<DrawCommand> commands_;
};

}  // namespace carvex
