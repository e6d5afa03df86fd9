/*
 * Counts the calls of the frame loop, and answers requests for pixels or a screenshot with false.
 */
#include "engine/render/null_renderer.h"

#include "engine/core/log.h"

namespace carvex {

void NullRenderer::BeginFrame(World& world, int width, int height) {
  (void)world;
  (void)width;
  (void)height;
  stats_ = RenderStats{};
}

void NullRenderer::RenderWorld(World& world) {
  (void)world;
  ++worldPasses_;
}

void NullRenderer::EndFrame() { ++frames_; }

bool NullRenderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
  // Cleared so that a caller who ignores the result gets an empty image, not leftovers from an
  // earlier read.
  rgba.clear();
  width = height = 0;
  return false;
}

bool NullRenderer::Screenshot(const std::string& path) {
  Log::Warning(Str("[render] no screenshot written to ", path, ": the null renderer draws nothing"));
  return false;
}

void NullRenderer::Reset(bool contextLost) {
  (void)contextLost;
  ++resets_;
}

}  // namespace carvex
