#pragma once
// GlRenderer: the OpenGL renderer. It draws through the GL context current on the calling
// thread — OpenGL 3.3 core or OpenGL ES 3.0 (the same shaders serve both) — and must be made,
// used and destroyed while that context is current. A frame renders into a 4x multisampled
// offscreen framebuffer: the 3D cameras (forward lighting from one sun with soft shadows,
// hemisphere ambient, vertex colours, textures, a gradient sky), then the UI draw list; EndFrame
// resolves it, and Present copies it to the window. Every GPU object is made on first use, so
// Reset (after a lost device) only drops them.

#include <memory>
#include <string>

#include "engine/render/renderer.h"

namespace carvex {

class FontTextMeasurer;
class TextMeasurer;

struct GlRendererOptions {
  /// Samples of the offscreen frame; fewer when the context offers fewer, 1 for none.
  int msaaSamples = 4;
  /// Edge of the square shadow map, texels.
  int shadowMapSize = 2048;
};

class GlRenderer final : public Renderer {
 public:
  explicit GlRenderer(GlRendererOptions options = {});
  ~GlRenderer() override;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  /// "gl33" on desktop OpenGL, "gles30" on OpenGL ES.
  const char* Name() const override;
  /// Builds every shader and frame buffer now (BeginFrame does it on first use). False, with
  /// the driver's messages logged, when the context is too old or a shader does not build; the
  /// renderer then draws nothing rather than failing.
  bool Prepare();

  void BeginFrame(World& world, int width, int height) override;
  void RenderWorld(World& world) override;
  UIRenderer* UI() override;
  void EndFrame() override;
  /// Copies the finished frame onto the current window framebuffer of `width` x `height`.
  void Present(int width, int height);

  bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;
  bool Screenshot(const std::string& path) override;
  void Reset(bool contextLost = false) override;
  const RenderStats& Stats() const override;

  /// Measures UI text with the fonts this renderer draws.
  const TextMeasurer& Measurer() const;
  /// Samples of the offscreen frame in use (after the first frame).
  int Samples() const;
  /// The context's version and renderer strings, for logs.
  std::string ContextDescription() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace carvex
