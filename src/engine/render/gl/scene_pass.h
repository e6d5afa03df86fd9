#pragma once
// ScenePass: draws the 3D world of one frame. It gathers the active mesh renderers once, sorts
// their submeshes by what they share and turns them into few draw calls: renderers that share
// a mesh draw instanced (one call per mesh, submesh and texture, with the pose, material colour
// and texture region per instance), and meshes used by a single renderer (sliced halves, the
// table) are merged on the CPU into one stream drawn once per texture. The sun's shadow map is
// drawn from the same batches, fitted to the first camera's view; then every enabled camera
// draws by depth over its viewport: sky (or clear colour), opaque batches, then blended ones.
// Renderers below a RenderStage form batches of their own: the stage's cameras draw them (and
// only them) into the stage's texture first, with the stage's light; they stay out of the
// world's cameras and its shadow map. Internal to the GL renderer.

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

#include "engine/math/math.h"
#include "engine/mesh/bounds.h"
#include "engine/render/gl/gl_program.h"
#include "engine/render/gl/mesh_cache.h"
#include "engine/render/gl/stage_targets.h"
#include "engine/render/renderer.h"

namespace carvex {
class Camera;
class MeshRenderer;
class RenderStage;
class SceneObject;
class World;
}  // namespace carvex

namespace carvex::gl {

class RenderTargets;
class TextureCache;

class ScenePass {
 public:
  /// Meshes of at most this many vertices that a single renderer draws are merged on the CPU.
  static constexpr size_t kMergeVertexLimit = 4096;

  ScenePass(MeshCache& meshes, TextureCache& textures, RenderTargets& targets);
  ~ScenePass();
  ScenePass(const ScenePass&) = delete;
  ScenePass& operator=(const ScenePass&) = delete;

  /// Builds the programs and buffers. False (logged) when a shader fails.
  bool Prepare(ShaderDialect dialect, int shadowMapSize);
  bool Prepared() const { return prepared_; }
  /// Changes the shadow map's edge (texels); 0 draws no shadows.
  void SetShadowMapSize(int size);
  int ShadowMapSize() const { return shadowMapSize_; }

  /// Draws every enabled camera of `world` into the bound scene framebuffer of `width` x
  /// `height` pixels, adding to `stats`.
  void Render(World& world, const RenderEnvironment& env, int width, int height,
              RenderStats& stats);

  /// Forgets every GPU object (deleting them unless the context is gone).
  void Release(bool deleteGl);

 private:
  struct Item {
    GpuMesh* mesh;
    uint32_t indexStart, indexCount;
    GLuint texture;
    bool blended;
    bool merged;
    uint16_t stage;  ///< 0: the world; k: stages_[k - 1]
    uint32_t submesh;
    Mat4 model;
    Vec4 color;
    Vec4 uvRect;  ///< offset x, y, scale x, y
  };
  struct Batch {
    bool merged, blended;
    uint16_t stage;
    GLuint texture;
    GpuMesh* mesh;            ///< instanced batches
    uint32_t first, count;    ///< instanced: index range of the mesh; merged: of the stream
    uint32_t firstInstance, instances;
  };
  struct Uniforms {
    GLint viewProj, lightViewProj, normalOffset, texture, shadowMap, toLight, lightColor,
        ambientSky, ambientGround, shadowStrength, shadowTexel, shadowOn, cameraPosition,
        fogColor, fog, blend;
  };

  void Gather(World& world, RenderStats& stats);
  void BuildBatches(RenderStats& stats);
  void MergeItem(const Item& item);
  void Upload();
  bool FitShadow(const Camera& camera, const RenderEnvironment& env);
  void DrawShadow(RenderStats& stats);
  void DrawCamera(const Camera& camera, const RenderEnvironment& env, int width, int height,
                  uint16_t stage, RenderStats& stats);
  void DrawStages(const RenderEnvironment& env, RenderStats& stats);
  /// 0 for an object of the world, k for one below stages_[k - 1].
  uint16_t StageOf(const SceneObject& object) const;
  void DrawBatches(bool blended, bool shadow, uint16_t stage, RenderStats& stats, int& calls);
  void PointInstances(uint32_t firstInstance) const;

  MeshCache& meshes_;
  TextureCache& textures_;
  RenderTargets& targets_;
  bool prepared_ = false;
  bool broken_ = false;
  int shadowMapSize_ = 2048;

  GlProgram lit_, shadow_, sky_;
  Uniforms u_{};
  GLint skyTop_ = -1, skyHorizon_ = -1, skyInvViewProj_ = -1, skyScreenSpace_ = -1;
  GLint shadowViewProj_ = -1;
  GLuint emptyVao_ = 0, mergedVao_ = 0, mergedVbo_ = 0, mergedIbo_ = 0, instanceVbo_ = 0;
  size_t mergedVboBytes_ = 0, mergedIboBytes_ = 0, instanceBytes_ = 0;

  uint64_t frame_ = 0;
  std::vector<MeshRenderer*> renderers_;
  std::vector<Camera*> cameras_;
  std::vector<RenderStage*> stages_;
  std::vector<uint16_t> cameraStages_;  ///< StageOf for each of cameras_
  StageTargets stageTargets_;
  RenderEnvironment stageEnv_;
  std::vector<Item> items_;
  std::vector<Batch> batches_;
  std::vector<InstanceData> instances_;
  std::vector<Vertex> mergedVertices_;
  std::vector<uint32_t> mergedIndices_;
  std::vector<uint32_t> remap_;  ///< source vertex -> merged vertex while merging one item
  Bounds sceneBounds_ = Bounds::Empty();

  bool shadowOn_ = false;
  Mat4 lightViewProj_{1.0f};
  float shadowTexelWorld_ = 0.0f;
};

}  // namespace carvex::gl
