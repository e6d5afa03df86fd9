#pragma once
// UiPass: draws the UI's draw list over the 3D frame, in list order. Every command becomes one
// quad in a single vertex stream: sprites and plain colours, rounded rectangles and circles cut
// by their signed distance (smooth at any scale), and text runs as one quad per glyph from the
// glyph atlas. Consecutive quads that use the same texture draw in one call. Internal to the GL
// renderer, which hands it to the UI system as its UIRenderer.

#include <epoxy/gl.h>

#include <functional>
#include <vector>

#include "engine/render/gl/gl_program.h"
#include "engine/render/gl/glyph_atlas.h"
#include "engine/ui/ui_renderer.h"

namespace carvex {
class FontTextMeasurer;
}

namespace carvex::gl {

class TextureCache;

class UiPass final : public UIRenderer {
 public:
  /// `beforeDraw` runs first in every Draw (the renderer draws the 3D world there if it has not
  /// yet, and binds the frame); it returns false when no frame is open, and nothing is drawn.
  UiPass(TextureCache& textures, const FontTextMeasurer& measurer,
         std::function<bool(int& width, int& height)> beforeDraw);
  ~UiPass() override;

  bool Prepare(ShaderDialect dialect);
  void Draw(const DrawList& list) override;
  const TextMeasurer* Measurer() const override;

  /// Draw calls of the last Draw.
  int LastDrawCalls() const { return drawCalls_; }
  /// Forgets every GPU object (deleting them unless the context is gone).
  void Release(bool deleteGl);

 private:
  struct UiVertex {
    float position[2];
    float uv[2];
    float color[4];
    float local[2];
    float shape[4];
  };
  struct Batch {
    GLuint texture;
    uint32_t first, count;
  };

  void AddQuad(const DrawCommand& c);
  void AddText(const DrawCommand& c);
  /// Appends one quad from local corners (bottom-left, bottom-right, top-right, top-left order
  /// follows from `min`/`max`), starting a new batch when the texture changes.
  void PushQuad(GLuint texture, const Affine2& toScreen, Vec2 min, Vec2 max, Vec2 uvMin,
                Vec2 uvMax, const Color& color, Vec2 centre, const float shape[4]);

  TextureCache& textures_;
  const FontTextMeasurer& measurer_;
  std::function<bool(int&, int&)> beforeDraw_;
  GlyphAtlas atlas_;
  GlProgram program_;
  GLint screen_ = -1, sampler_ = -1;
  GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
  size_t vboBytes_ = 0, iboBytes_ = 0;
  bool prepared_ = false, broken_ = false;
  std::vector<UiVertex> vertices_;
  std::vector<uint32_t> indices_;
  std::vector<Batch> batches_;
  int drawCalls_ = 0;
};

}  // namespace carvex::gl
