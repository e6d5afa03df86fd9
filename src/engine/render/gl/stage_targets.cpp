/*
 * Keeps one offscreen target per stage name and publishes its texture in the TextureCache under
 * that name. Begin finds or builds the target and binds it, the caller draws, and End resolves the
 * samples into the texture. current_ links the two calls and points into targets_, so nothing may
 * add or remove targets between them. HideUndrawn and Collect compare against the frame number
 * that Begin stored, so all three must be fed from the same counter.
 */
#include "engine/render/gl/stage_targets.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/render/gl/render_targets.h"
#include "engine/render/gl/texture_cache.h"

namespace carvex::gl {
namespace {

// Checks whichever framebuffer is bound at the moment, so Make has to call it before binding
// another.
bool Complete(std::string_view name) {
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status == GL_FRAMEBUFFER_COMPLETE) return true;
  Log::Error(Str("[render] the framebuffer of render stage ", name, " is incomplete (status 0x",
                 std::hex, status, "); the stage is not drawn"));
  return false;
}

}  // namespace

bool StageTargets::Make(Target& t, int width, int height, int samples) {
  GLint maxSamples = 1;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  t.width = width;
  t.height = height;
  // A request for 8 samples on a driver that allows 4 gives 4, and 0 gives 1.
  t.samples = std::clamp(samples, 1, std::max(1, static_cast<int>(maxSamples)));

  glGenTextures(1, &t.texture);
  glBindTexture(GL_TEXTURE_2D, t.texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // The texture has a single level, and the default minifying filter expects mipmaps, so without
  // this it would be incomplete when sampled.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &t.resolveFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t.resolveFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
  if (t.samples <= 1) {
    // Without multisampling the stage draws straight into its texture.
    t.drawDepth = MakeRenderbuffer(1, GL_DEPTH_COMPONENT24, width, height);
    // resolveFbo is still bound here and doubles as the drawing framebuffer; drawFbo stays 0,
    // which Begin and End read as "no resolve needed".
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.drawDepth);
  }
  bool ok = Complete(t.name);
  if (ok && t.samples > 1) {
    glGenFramebuffers(1, &t.drawFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.drawFbo);
    t.drawColor = MakeRenderbuffer(t.samples, GL_RGBA8, width, height);
    // Colour and depth must have the same sample count, or the framebuffer is incomplete.
    t.drawDepth = MakeRenderbuffer(t.samples, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.drawColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.drawDepth);
    ok = Complete(t.name);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Free skips handles that are still 0, so it can clean up a target that was only partly built.
  if (!ok) Free(t, true);
  return ok;
}

void StageTargets::Free(Target& t, bool deleteGl) {
  if (deleteGl) {
    if (t.drawFbo) glDeleteFramebuffers(1, &t.drawFbo);
    if (t.resolveFbo) glDeleteFramebuffers(1, &t.resolveFbo);
    if (t.drawColor) glDeleteRenderbuffers(1, &t.drawColor);
    if (t.drawDepth) glDeleteRenderbuffers(1, &t.drawDepth);
    if (t.texture) glDeleteTextures(1, &t.texture);
  }
  // Handles are cleared even when nothing is deleted, since they mean nothing once the context is
  // gone. A zero resolveFbo also tells Begin to build again.
  t.drawFbo = t.resolveFbo = t.drawColor = t.drawDepth = t.texture = 0;
}

bool StageTargets::Begin(std::string_view name, int width, int height, int samples,
                         TextureCache& textures, uint64_t frame) {
  // Cleared first so that an End after a failed Begin does nothing.
  current_ = nullptr;
  // Clamping comes before the size comparison below; otherwise a stage asking for 6000 pixels
  // would differ from its stored 4096 and be rebuilt on every call.
  width = std::clamp(width, 1, 4096);
  height = std::clamp(height, 1, 4096);
  Target* t = nullptr;
  for (Target& candidate : targets_)
    if (candidate.name == name) t = &candidate;
  if (!t) {
    t = &targets_.emplace_back();
    t->name = std::string(name);
  }
  // Stamped before the failure check, so a refused name that is still requested is not collected,
  // and the driver is not asked again each frame.
  t->lastFrame = frame;
  if (t->failed) return false;
  if (!t->resolveFbo || t->width != width || t->height != height) {
    // The name is withdrawn before Free deletes the texture behind it.
    textures.ForgetNamed(t->name);
    Free(*t, true);
    if (!Make(*t, width, height, samples)) {
      t->failed = true;
      return false;
    }
  }
  // Repeated on every Begin because HideUndrawn may have set the name to 0 in an earlier frame.
  textures.SetNamed(t->name, t->texture);
  glBindFramebuffer(GL_FRAMEBUFFER, t->drawFbo ? t->drawFbo : t->resolveFbo);
  current_ = t;
  return true;
}

void StageTargets::End() {
  Target* t = current_;
  current_ = nullptr;
  if (!t || !t->drawFbo) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, t->drawFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t->resolveFbo);
  // A multisample resolve needs source and destination of equal size. Only colour is copied; the
  // depth is not needed after drawing.
  glBlitFramebuffer(0, 0, t->width, t->height, 0, 0, t->width, t->height, GL_COLOR_BUFFER_BIT,
                    GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Meant to run once the frame's stages have had their Begin, as a target not yet stamped with
// `frame` is hidden.
void StageTargets::HideUndrawn(uint64_t frame, TextureCache& textures) {
  for (const Target& t : targets_)
    if (t.lastFrame != frame) textures.SetNamed(t.name, 0);
}

void StageTargets::Collect(uint64_t frame, TextureCache& textures) {
  // Walking backwards means an erase shifts only entries already visited, and an empty list ends
  // at once.
  for (size_t i = targets_.size(); i-- > 0;) {
    Target& t = targets_[i];
    // A target last drawn in frame 100 survives through frame 400 and goes at 401. The subtraction
    // is unsigned, so `frame` must not lie behind lastFrame.
    if (frame - t.lastFrame <= kKeepFrames) continue;
    textures.ForgetNamed(t.name);
    Free(t, true);
    targets_.erase(targets_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void StageTargets::Release(bool deleteGl, TextureCache& textures) {
  for (Target& t : targets_) {
    textures.ForgetNamed(t.name);
    Free(t, deleteGl);
  }
  // Dropping the entries also drops their failed flags, so a refused name gets a fresh attempt
  // afterwards.
  targets_.clear();
  current_ = nullptr;
}

}  // namespace carvex::gl
