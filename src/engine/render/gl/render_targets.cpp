/*
 * Owns the framebuffers that a frame passes through. EnsureFrame and EnsureShadow make them, or
 * keep them when the request is unchanged; the scene is drawn after BindScene, Resolve makes it
 * readable, and then Present or Read may take it as often as needed. The resolved_ flag guards
 * that order: remaking or releasing the frame clears it, and Present and Read do nothing useful
 * until Resolve sets it again.
 */
#include "engine/render/gl/render_targets.h"

#include <algorithm>
#include <cstring>

#include "engine/core/log.h"

namespace carvex::gl {
namespace {

// Checks the framebuffer bound at the moment of the call, so it must run before the binding is
// reset.
bool Complete(const char* what) {
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status == GL_FRAMEBUFFER_COMPLETE) return true;
  Log::Error(Str("[render] the ", what, " framebuffer is incomplete (status 0x", std::hex, status,
                 ")"));
  return false;
}

}  // namespace

GLuint MakeRenderbuffer(int samples, GLenum format, int width, int height) {
  GLuint rb = 0;
  glGenRenderbuffers(1, &rb);
  glBindRenderbuffer(GL_RENDERBUFFER, rb);
  if (samples > 1)
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
  else
    glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
  return rb;
}

bool RenderTargets::EnsureFrame(int width, int height, int samples) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  // Compares the samples asked for, not those granted. With 16 asked and 8 allowed, samples_ is 8,
  // and comparing that with 16 would rebuild the buffers on each call.
  if (resolveFbo_ && width == width_ && height == height_ && samples == requestedSamples_)
    return true;
  ReleaseFrame(true);
  GLint maxSamples = 1;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  samples_ = std::clamp(samples, 1, std::max(1, static_cast<int>(maxSamples)));
  requestedSamples_ = samples;
  width_ = width;
  height_ = height;

  glGenFramebuffers(1, &resolveFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
  resolveColor_ = MakeRenderbuffer(1, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor_);
  if (samples_ <= 1) {
    // Without multisampling the scene draws straight into the readable frame.
    resolveDepth_ = MakeRenderbuffer(1, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, resolveDepth_);
  }
  bool ok = Complete("resolve");
  if (ok && samples_ > 1) {
    glGenFramebuffers(1, &msaaFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo_);
    msaaColor_ = MakeRenderbuffer(samples_, GL_RGBA8, width, height);
    msaaDepth_ = MakeRenderbuffer(samples_, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth_);
    ok = Complete("multisampled");
  }
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Releasing sets resolveFbo_ back to 0, so a failed attempt is not mistaken for a usable frame
  // and the next call tries again.
  if (!ok) {
    ReleaseFrame(true);
    return false;
  }
  resolved_ = false;
  return true;
}

bool RenderTargets::EnsureShadow(int size) {
  // Clamped before the comparison, so a repeated request for 16384 matches the stored 8192 and
  // keeps the map.
  size = std::clamp(size, 16, 8192);
  if (shadowFbo_ && size == shadowSize_) return true;
  ReleaseShadow(true);
  shadowSize_ = size;
  glGenTextures(1, &shadowTexture_);
  glBindTexture(GL_TEXTURE_2D, shadowTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  // Linear filtering of a comparison texture gives a 2 x 2 soft test per tap.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &shadowFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
  // The framebuffer has depth but no colour attachment. Its draw and read buffers are switched off
  // before the check, because some GL versions call it incomplete otherwise.
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  const bool ok = Complete("shadow");
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) ReleaseShadow(true);
  return ok;
}

// Falls back to the resolve framebuffer when there is no multisampled one; that one then carries
// the depth buffer too.
void RenderTargets::BindScene() const {
  glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo_ ? msaaFbo_ : resolveFbo_);
}

void RenderTargets::BindShadow() const { glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_); }

void RenderTargets::Resolve() {
  if (!resolveFbo_) return;
  if (msaaFbo_) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
    // A multisampled blit needs source and destination rectangles of equal size, so scaling to the
    // window is left to Present.
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  // Set without multisampling too: the scene was then drawn straight into the resolve framebuffer
  // and there is nothing to copy.
  resolved_ = true;
}

void RenderTargets::Present(int width, int height) const {
  if (!resolved_) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // Equal sizes copy pixel for pixel; linear filtering is used just when the window differs from
  // the frame.
  const GLenum filter = (width == width_ && height == height_) ? GL_NEAREST : GL_LINEAR;
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width, height, GL_COLOR_BUFFER_BIT, filter);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool RenderTargets::Read(std::vector<uint8_t>& rgba, int& width, int& height) const {
  if (!resolved_) {
    width = height = 0;
    rgba.clear();
    return false;
  }
  width = width_;
  height = height_;
  const size_t row = static_cast<size_t>(width_) * 4;
  rgba.resize(row * static_cast<size_t>(height_));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
  // Rows must be packed tightly to fit `rgba`. With an alignment of 8, a row of 3 pixels would
  // take 16 bytes instead of 12 and the read would run past the end.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // GL rows run bottom to top; images run top to bottom.
  std::vector<uint8_t> swap(row);
  // Swaps rows from both ends inwards. With a height of 5, rows 0 and 4 and rows 1 and 3 change
  // places and row 2 stays.
  for (int y = 0; y < height_ / 2; ++y) {
    uint8_t* a = rgba.data() + row * static_cast<size_t>(y);
    uint8_t* b = rgba.data() + row * static_cast<size_t>(height_ - 1 - y);
    std::memcpy(swap.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, swap.data(), row);
  }
  return true;
}

void RenderTargets::ReleaseFrame(bool deleteGl) {
  // The resolve framebuffer is made first, so when it is 0 none of the others exist. Names that
  // are 0, such as the multisampled ones without multisampling, are ignored by the delete calls.
  if (deleteGl && resolveFbo_) {
    const GLuint fbos[2] = {msaaFbo_, resolveFbo_};
    const GLuint rbs[4] = {msaaColor_, msaaDepth_, resolveColor_, resolveDepth_};
    glDeleteFramebuffers(2, fbos);
    glDeleteRenderbuffers(4, rbs);
  }
  msaaFbo_ = msaaColor_ = msaaDepth_ = resolveFbo_ = resolveColor_ = resolveDepth_ = 0;
  width_ = height_ = samples_ = 0;
  requestedSamples_ = -1;
  resolved_ = false;
}

void RenderTargets::ReleaseShadow(bool deleteGl) {
  if (deleteGl) {
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowTexture_) glDeleteTextures(1, &shadowTexture_);
  }
  shadowFbo_ = shadowTexture_ = 0;
  shadowSize_ = 0;
}

void RenderTargets::Release(bool deleteGl) {
  ReleaseFrame(deleteGl);
  ReleaseShadow(deleteGl);
}

}  // namespace carvex::gl
