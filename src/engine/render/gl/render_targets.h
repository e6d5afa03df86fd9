#pragma once
// RenderTargets: where a frame is drawn. The scene and the UI go into a multisampled
// framebuffer (4x by default); EndFrame resolves it into a plain RGBA8 framebuffer, which is
// what is presented and what screenshots read (multisampled pixels cannot be read back). The
// sun's shadow map is a depth texture of its own. Internal to the GL renderer.

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

namespace carvex::gl {

/// A renderbuffer of `format` (multisampled when `samples` > 1), left bound.
GLuint MakeRenderbuffer(int samples, GLenum format, int width, int height);

class RenderTargets {
 public:
  RenderTargets() = default;
  ~RenderTargets() { Release(true); }
  RenderTargets(const RenderTargets&) = delete;
  RenderTargets& operator=(const RenderTargets&) = delete;

  /// Makes the frame buffers for `width` x `height` pixels with up to `samples` samples (fewer
  /// when the context allows fewer; 1 or less: no multisampling). Keeps them when nothing
  /// changed. False (logged) when the driver refuses them.
  bool EnsureFrame(int width, int height, int samples);
  /// Makes the square shadow map of `size` texels. False (logged) when refused.
  bool EnsureShadow(int size);

  /// Binds the framebuffer the scene and UI draw into.
  void BindScene() const;
  /// Binds the shadow map for drawing depth into it.
  void BindShadow() const;
  /// Resolves the multisampled frame into the readable one.
  void Resolve();
  /// Copies the resolved frame onto the window's framebuffer of `width` x `height` pixels.
  void Present(int width, int height) const;
  /// Reads the resolved frame (rows top to bottom, RGBA8). False before the first Resolve.
  bool Read(std::vector<uint8_t>& rgba, int& width, int& height) const;

  GLuint ShadowTexture() const { return shadowTexture_; }
  int ShadowSize() const { return shadowSize_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int Samples() const { return samples_; }

  /// Forgets every buffer (deleting them unless the context is gone).
  void Release(bool deleteGl);

 private:
  void ReleaseFrame(bool deleteGl);
  void ReleaseShadow(bool deleteGl);

  int width_ = 0, height_ = 0, samples_ = 0, requestedSamples_ = -1;
  GLuint msaaFbo_ = 0, msaaColor_ = 0, msaaDepth_ = 0;
  GLuint resolveFbo_ = 0, resolveColor_ = 0, resolveDepth_ = 0;
  GLuint shadowFbo_ = 0, shadowTexture_ = 0;
  int shadowSize_ = 0;
  bool resolved_ = false;
};

}  // namespace carvex::gl
