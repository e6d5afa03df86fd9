#pragma once
// Renderer: the seam between the frame loop and whatever draws the frame. The GL renderer
// (engine/render/gl) draws the 3D cameras and the UI into a multisampled offscreen frame; the
// null renderer draws nothing (headless runs, tests). A frame is BeginFrame, RenderWorld (frame
// phase 7, before the UI), the UI pass, EndFrame; the shell then presents the finished frame.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/math.h"

namespace carvex {

class UIRenderer;
class World;

/// What the last frame cost, for logs, tests and the performance report.
struct RenderStats {
  int drawCalls = 0;        ///< every draw call of the frame (shadow, sky, scene, UI)
  int shadowDrawCalls = 0;  ///< into the shadow map
  int sceneDrawCalls = 0;   ///< 3D colour draws of every camera, the sky included
  int uiDrawCalls = 0;
  int meshRenderers = 0;    ///< mesh renderers drawn this frame
  int instancedBatches = 0; ///< groups of renderers sharing a mesh, drawn instanced
  int mergedBatches = 0;    ///< groups of single-use meshes merged on the CPU
  int cameras = 0;          ///< cameras drawn
  int64_t triangles = 0;    ///< 3D triangles of the colour passes
  int texturesLoaded = 0;   ///< textures decoded and uploaded in the frame (ahead of a draw or at it)
};

/// The look of the 3D scene: one sun, hemisphere ambient light, a gradient sky and distance fog.
/// Colours are display colours (0..1); the defaults give the game's bright pastel look.
struct RenderEnvironment {
  /// Direction the sunlight travels in world space (need not be normalised).
  Vec3 lightDirection{0.3f, -0.8f, 0.55f};
  Color lightColor = Color(1.0f, 0.97f, 0.92f);
  /// Multiplies the sun's colour.
  float lightIntensity = 0.64f;
  /// Ambient light from above and from below, blended by the surface normal.
  Color ambientSky = Color(0.55f, 0.57f, 0.64f);
  Color ambientGround = Color(0.46f, 0.43f, 0.48f);
  /// The sky behind cameras that clear with colour: skyHorizon at the horizon rising to skyTop
  /// twenty degrees above it (orthographic cameras: bottom to top of the view). With `sky` off
  /// those cameras clear to their own clearColor instead.
  bool sky = true;
  Color skyTop = Color::FromBytes(110, 185, 255);
  Color skyHorizon = Color::FromBytes(255, 226, 240);
  /// How much of the sun a shadowed surface loses, 0..1.
  float shadowStrength = 0.7f;
  /// Metres in front of the camera that the shadow map covers.
  float shadowDistance = 30.0f;
  /// Fog toward skyHorizon (or the clear colour) between these distances from the camera,
  /// metres; fogEnd <= fogStart turns it off. A camera whose far clip is nearer than fogEnd
  /// gets both scaled down so the fog is full before its far plane. The defaults keep the
  /// tables in play clear and fade the ground into the sky well before the horizon.
  float fogStart = 45.0f;
  float fogEnd = 150.0f;
};

class Renderer {
 public:
  virtual ~Renderer() = default;

  /// Short name for logs ("gl33", "gles30", "null").
  virtual const char* Name() const = 0;

  /// Starts a frame of `width` x `height` pixels for `world` (which must outlive the frame).
  virtual void BeginFrame(World& world, int width, int height) = 0;
  /// Draws every enabled camera of the frame's world in increasing depth. Runs once per frame:
  /// the UI pass calls it first when the UI happens to be drawn before it.
  virtual void RenderWorld(World& world) = 0;
  /// The UI pass (hand it to UISystem::SetRenderer); nullptr when this renderer has none.
  virtual UIRenderer* UI() = 0;
  /// Finishes the frame: resolves the multisampled image so it can be presented or read back.
  virtual void EndFrame() = 0;

  /// Copies the last finished frame into `rgba` (rows top to bottom, 4 bytes a pixel). False
  /// when there is no finished frame.
  virtual bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) = 0;
  /// Writes the last finished frame as a PNG file. False (logged) when it cannot.
  virtual bool Screenshot(const std::string& path) = 0;

  /// Drops every GPU resource; they are made again on first use. After a lost context pass
  /// `contextLost` so that the old handles are forgotten rather than deleted.
  virtual void Reset(bool contextLost = false) = 0;

  /// Counters of the last finished frame.
  virtual const RenderStats& Stats() const = 0;

  RenderEnvironment& Environment() { return environment_; }
  const RenderEnvironment& Environment() const { return environment_; }

 protected:
  RenderEnvironment environment_;
};

}  // namespace carvex
