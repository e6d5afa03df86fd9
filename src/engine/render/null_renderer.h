#pragma once
// NullRenderer: a Renderer that draws nothing, for headless runs and tests. It counts frames
// and camera passes so that tests can see the frame loop reached it.

#include "engine/render/renderer.h"

namespace carvex {

class NullRenderer final : public Renderer {
 public:
  const char* Name() const override { return "null"; }
  void BeginFrame(World& world, int width, int height) override;
  void RenderWorld(World& world) override;
  UIRenderer* UI() override { return nullptr; }
  void EndFrame() override;
  bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;
  bool Screenshot(const std::string& path) override;
  void Reset(bool contextLost = false) override;
  const RenderStats& Stats() const override { return stats_; }

  /// Frames finished so far.
  int64_t Frames() const { return frames_; }
  /// RenderWorld calls so far.
  int64_t WorldPasses() const { return worldPasses_; }
  /// Number of Reset calls.
  int Resets() const { return resets_; }

 private:
  RenderStats stats_;
  int64_t frames_ = 0;
  int64_t worldPasses_ = 0;
  int resets_ = 0;
};

}  // namespace carvex
