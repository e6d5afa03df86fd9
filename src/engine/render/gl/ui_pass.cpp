/*
 * Turns a list of draw commands into vertices and indices on the CPU, uploads both in one go and
 * issues one draw call per run of quads that share a texture. Draw asks its callback for the frame
 * size, passes the visible commands to AddQuad or AddText, and both append through PushQuad. The
 * vertex, index and batch arrays are cleared and refilled by each Draw that gets past its first
 * check. Prepare has to succeed before Draw shows anything, and again after Release.
 */
#include "engine/render/gl/ui_pass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/core/log.h"
#include "engine/render/gl/font_library.h"
#include "engine/render/gl/font_text_measurer.h"
#include "engine/render/gl/shader_sources.h"
#include "engine/render/gl/texture_cache.h"
#include "engine/ui/image.h"
#include "engine/ui/utf8.h"

namespace carvex::gl {
namespace {

// Carried in shape[3] of each vertex, as a float because the attributes are all float streams.
constexpr float kKindPlain = 0.0f, kKindShape = 1.0f, kKindGlyph = 2.0f;

// Gives the buffer new storage on each call, so the driver need not wait for draws that still read
// the old contents. Capacity grows by at least half: with 1000 bytes held and 1100 needed it
// becomes 1500, which keeps the size steady while the UI grows slowly.
void Stream(GLenum target, GLuint buffer, const void* data, size_t bytes, size_t& capacity) {
  glBindBuffer(target, buffer);
  if (bytes > capacity) capacity = std::max(bytes, capacity + capacity / 2);
  glBufferData(target, static_cast<GLsizeiptr>(std::max<size_t>(capacity, 16)), nullptr,
               GL_STREAM_DRAW);
  if (bytes) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

const void* ByteOffset(size_t bytes) { return reinterpret_cast<const void*>(bytes); }

}  // namespace

UiPass::UiPass(TextureCache& textures, const FontTextMeasurer& measurer,
               std::function<bool(int&, int&)> beforeDraw)
    : textures_(textures), measurer_(measurer), beforeDraw_(std::move(beforeDraw)) {
  vertices_.reserve(4096);
  indices_.reserve(6144);
  batches_.reserve(64);
}

UiPass::~UiPass() { Release(true); }

bool UiPass::Prepare(ShaderDialect dialect) {
  if (prepared_) return true;
  // A failed build is not retried, and so logged once, until Release clears the flag.
  if (broken_) return false;
  if (!program_.Build(UiShader().name, UiShader().vertex, UiShader().fragment, dialect)) {
    Log::Error("[render] the UI pass is off: its shader could not be built");
    broken_ = true;
    return false;
  }
  screen_ = program_.Uniform("uScreen");
  sampler_ = program_.Uniform("uTexture");
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const GLsizei stride = sizeof(UiVertex);
  const auto attrib = [&](unsigned location, int size, size_t offset) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride, ByteOffset(offset));
  };
  attrib(kUiAttribPosition, 2, offsetof(UiVertex, position));
  attrib(kUiAttribUv, 2, offsetof(UiVertex, uv));
  attrib(kUiAttribColor, 4, offsetof(UiVertex, color));
  attrib(kUiAttribLocal, 2, offsetof(UiVertex, local));
  attrib(kUiAttribShape, 4, offsetof(UiVertex, shape));
  // The vertex array object records this binding, so it has to happen while vao_ is bound; Draw
  // then needs no separate index setup.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBindVertexArray(0);
  prepared_ = true;
  return true;
}

void UiPass::Release(bool deleteGl) {
  program_.Release(deleteGl);
  atlas_.Release(deleteGl);
  if (deleteGl) {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
  }
  // Zeroed even when nothing is deleted: after a lost context the old names mean nothing, and
  // Prepare must make new ones.
  vao_ = vbo_ = ibo_ = 0;
  vboBytes_ = iboBytes_ = 0;
  prepared_ = false;
  broken_ = false;
}

const TextMeasurer* UiPass::Measurer() const { return &measurer_; }

void UiPass::PushQuad(GLuint texture, const Affine2& toScreen, Vec2 min, Vec2 max, Vec2 uvMin,
                      Vec2 uvMax, const Color& color, Vec2 centre, const float shape[4]) {
  // Only the last batch can be extended. Joining an earlier one with the same texture would draw
  // this quad beneath whatever came between.
  if (batches_.empty() || batches_.back().texture != texture)
    batches_.push_back({texture, static_cast<uint32_t>(indices_.size()), 0});
  const uint32_t base = static_cast<uint32_t>(vertices_.size());
  const Vec2 corners[4] = {min, {max.x, min.y}, max, {min.x, max.y}};
  const Vec2 uvs[4] = {uvMin, {uvMax.x, uvMin.y}, uvMax, {uvMin.x, uvMax.y}};
  for (int i = 0; i < 4; ++i) {
    const Vec2 p = toScreen.Apply(corners[i]);
    // Taken before the transform, so it is in the same local units as the half size and radius in
    // shape.
    const Vec2 local = corners[i] - centre;
    vertices_.push_back(UiVertex{{p.x, p.y},
                                 {uvs[i].x, uvs[i].y},
                                 {color.r, color.g, color.b, color.a},
                                 {local.x, local.y},
                                 {shape[0], shape[1], shape[2], shape[3]}});
  }
  // Two triangles sharing the diagonal from corner 0 to corner 2; with base 8 the indices are 8,
  // 9, 10 and 8, 10, 11.
  for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) indices_.push_back(base + k);
  batches_.back().count += 6;
}

void UiPass::AddQuad(const DrawCommand& c) {
  const Rect2 visible = c.VisibleRect();
  if (visible.size.x <= 0.0f || visible.size.y <= 0.0f) return;
  Rect2 uv = c.VisibleUv();
  // Get comes before Size below because it loads the texture on first use; asked earlier, Size
  // would still give (0, 0).
  const GLuint texture = textures_.Get(c.texture);
  if (c.cover) uv = CoverUv(uv, textures_.Size(c.texture), c.rect.size);
  Color color = c.color;
  color.a *= c.alpha;
  // Half size and centre come from the full rectangle, not the visible part, so clipping cuts a
  // rounded shape without reshaping it.
  const Vec2 half = c.rect.size * 0.5f;
  float shape[4] = {half.x, half.y, 0.0f, kKindPlain};
  if (c.shape == DrawShape::RoundedRect && c.cornerRadius > 0.0f) {
    // The radius cannot exceed half the shorter side: a 100 x 40 rectangle asking for 30 gets 20.
    shape[2] = std::min(c.cornerRadius, std::min(half.x, half.y));
    shape[3] = kKindShape;
  } else if (c.shape == DrawShape::Circle) {
    shape[2] = std::min(half.x, half.y);
    shape[3] = kKindShape;
  }
  PushQuad(texture, c.transform, visible.min, visible.Max(), uv.min, uv.Max(), color,
           c.rect.Center(), shape);
}

void UiPass::AddText(const DrawCommand& c) {
  // Written as a negated comparison so that a NaN size is rejected too.
  if (c.text.empty() || !(c.fontSize > 0.0f)) return;
  FontLibrary& fonts = measurer_.Fonts();
  FontFace* face = fonts.Face(c.font);
  if (!face) return;
  // Pixels per local unit, from the vertical axis (text is laid out along x, sized along y).
  const float scale = glm::length(c.transform.yAxis);
  const float emPixels = c.fontSize * scale;
  if (!(emPixels >= 1.0f) || !std::isfinite(emPixels)) return;
  const int raster = GlyphAtlas::RasterSize(emPixels);
  // Converts atlas texels to local units: size 12 rasterised at 24 gives 0.5 units per texel.
  const float unitsPerTexel = c.fontSize / static_cast<float>(raster);

  // The whole run is measured first, since alignment needs its width before the first glyph is
  // placed.
  float width = 0.0f;
  for (size_t pos = 0; pos < c.text.size();)
    width += fonts.Advance(*face, DecodeUtf8(c.text, pos)) * c.fontSize;
  // With the left edge at 10, a width of 200, text 80 wide and a factor of 0.5, the pen starts at
  // 10 + 0.5 * 120 = 70.
  Vec2 pen(c.rect.min.x + HorizontalFactor(c.alignment) * (c.rect.size.x - width),
           c.rect.Center().y - face->inkCentre * c.fontSize);
  // Upright text at its raster size lands its baseline and pen on whole pixels: crisp glyphs.
  const bool upright = c.transform.xAxis.y == 0.0f && c.transform.yAxis.x == 0.0f &&
                       std::fabs(emPixels - static_cast<float>(raster)) < 0.01f;
  if (upright) {
    const Vec2 screen = c.transform.Apply(pen);
    const Vec2 snapped(std::round(screen.x), std::round(screen.y));
    // The pen is in local units, so the pixel correction is divided by the axis scale: at scale 2,
    // moving from 10.6 to 11 adds 0.2.
    pen += Vec2((snapped.x - screen.x) / c.transform.xAxis.x,
                (snapped.y - screen.y) / c.transform.yAxis.y);
  }

  Color color = c.color;
  color.a *= c.alpha;
  const float shape[4] = {0.0f, 0.0f, 0.0f, kKindGlyph};
  const GLuint texture = atlas_.Texture();
  for (size_t pos = 0; pos < c.text.size();) {
    const char32_t ch = DecodeUtf8(c.text, pos);
    const float advance = fonts.Advance(*face, ch) * c.fontSize;
    // Control characters draw nothing but still advance the pen, matching the width measured
    // above.
    if (ch >= 0x20) {
      const AtlasGlyph* g = atlas_.Get(fonts, *face, raster, ch);
      if (g && g->ink) {
        // Glyph tops are measured up from the baseline: top 9 and height 12 span -3 to 9 texels.
        const Vec2 min(pen.x + g->left * unitsPerTexel, pen.y + (g->top - g->height) * unitsPerTexel);
        const Vec2 max(min.x + g->width * unitsPerTexel, pen.y + g->top * unitsPerTexel);
        // The V coordinates are swapped because the quad's min corner is its bottom, which samples
        // the glyph's bottom edge.
        PushQuad(texture, c.transform, min, max, Vec2(g->uvTopLeft.x, g->uvBottomRight.y),
                 Vec2(g->uvBottomRight.x, g->uvTopLeft.y), color, Vec2(0.0f), shape);
      }
    }
    pen.x += advance;
  }
}

void UiPass::Draw(const DrawList& list) {
  drawCalls_ = 0;
  int width = 0, height = 0;
  if (!beforeDraw_(width, height) || !prepared_) return;
  vertices_.clear();
  indices_.clear();
  batches_.clear();
  atlas_.BeginFrame();
  for (const DrawCommand& c : list) {
    // Skipped before any texture lookup, so an invisible command never triggers a load.
    if (c.color.a * c.alpha <= 0.0f) continue;
    if (c.kind == DrawKind::Quad)
      AddQuad(c);
    else
      AddText(c);
  }
  if (indices_.empty()) return;

  // Bound before streaming, because binding the index buffer changes whichever vertex array is
  // current.
  glBindVertexArray(vao_);
  Stream(GL_ARRAY_BUFFER, vbo_, vertices_.data(), vertices_.size() * sizeof(UiVertex), vboBytes_);
  Stream(GL_ELEMENT_ARRAY_BUFFER, ibo_, indices_.data(), indices_.size() * sizeof(uint32_t),
         iboBytes_);
  glViewport(0, 0, width, height);
  // List order alone decides what covers what, so depth is neither tested nor written.
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_BLEND);
  // The shader writes premultiplied colour.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  program_.Use();
  glUniform2f(screen_, static_cast<float>(width), static_cast<float>(height));
  glUniform1i(sampler_, 0);
  glActiveTexture(GL_TEXTURE0);
  for (const Batch& b : batches_) {
    glBindTexture(GL_TEXTURE_2D, b.texture);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.count), GL_UNSIGNED_INT,
                   ByteOffset(b.first * sizeof(uint32_t)));
    ++drawCalls_;
  }
  glBindVertexArray(0);
  // Blending and depth writes are put back, since a masked depth buffer would also ignore a later
  // clear. Depth test, culling and scissor stay off, so later passes must enable what they need.
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

}  // namespace carvex::gl
