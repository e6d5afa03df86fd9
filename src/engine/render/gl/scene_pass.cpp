/*
 * Draws the meshes of a world, once Prepare has built the shaders and buffers. Render collects
 * stages and cameras, then Gather turns enabled mesh renderers into items, BuildBatches sorts and
 * groups them into merged or instanced batches, and Upload streams the results to the GPU. Stages,
 * the shadow map and the world's cameras then all draw from that one batch list, picked by stage
 * number, where 0 is the world. Items and batches point into the mesh cache, so they hold for the
 * current frame only, and shadowOn_ and lightViewProj_ carry the shadow fit from FitShadow to
 * DrawCamera.
 */
#include "engine/render/gl/scene_pass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <tuple>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/log.h"
#include "engine/mesh/material.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/render/camera.h"
#include "engine/render/render_stage.h"
#include "engine/render/gl/render_targets.h"
#include "engine/render/gl/shader_sources.h"
#include "engine/render/gl/texture_cache.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace carvex::gl {
namespace {

// Marks a source vertex that MergeItem has not copied yet.
constexpr uint32_t kUnmapped = std::numeric_limits<uint32_t>::max();
// How often (frames) the mesh cache drops entries of meshes that are gone.
constexpr uint64_t kCollectEvery = 120;

// Lives as long as the program, so Gather can point to it in place of a missing material.
const Material& DefaultMaterial() {
  static const Material m;
  return m;
}

// `capacity` is the caller's record of the store's size and grows by at least half: from 1000
// bytes, a need of 1200 gives 1500, while a need of 2000 gives 2000. It does not shrink between
// frames. The store is at least 16 bytes, so an empty frame still leaves a buffer with storage.
void StreamBuffer(GLenum target, GLuint buffer, const void* data, size_t bytes,
                  size_t& capacity) {
  glBindBuffer(target, buffer);
  if (bytes > capacity) capacity = std::max(bytes, capacity + capacity / 2);
  // A fresh store each frame: the driver need not wait for last frame's draws.
  glBufferData(target, static_cast<GLsizeiptr>(std::max<size_t>(capacity, 16)), nullptr,
               GL_STREAM_DRAW);
  if (bytes) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

const void* ByteOffset(size_t bytes) { return reinterpret_cast<const void*>(bytes); }

void SetColor(GLint location, const Color& c) { glUniform3f(location, c.r, c.g, c.b); }

}  // namespace

ScenePass::ScenePass(MeshCache& meshes, TextureCache& textures, RenderTargets& targets)
    : meshes_(meshes), textures_(textures), targets_(targets) {
  renderers_.reserve(1024);
  cameras_.reserve(8);
  stages_.reserve(4);
  cameraStages_.reserve(8);
  items_.reserve(2048);
  batches_.reserve(256);
  instances_.reserve(1024);
  mergedVertices_.reserve(1 << 16);
  mergedIndices_.reserve(1 << 17);
  // MergeItem is called for meshes up to this many vertices, so the table never has to grow past
  // it.
  remap_.reserve(kMergeVertexLimit);
}

ScenePass::~ScenePass() { Release(true); }

// Zero or less turns shadows off but leaves the existing map in place, because DrawCamera still
// binds it for the lit shader. Prepare stores its own argument over a size set before it.
void ScenePass::SetShadowMapSize(int size) {
  shadowMapSize_ = size > 0 ? size : 0;
  if (prepared_ && shadowMapSize_ > 0) targets_.EnsureShadow(shadowMapSize_);
}

// Safe to call each frame: it returns at once after a success, and after a failure it stays false
// until Release is called from outside, so shaders are not rebuilt and the error is not logged
// again and again.
bool ScenePass::Prepare(ShaderDialect dialect, int shadowMapSize) {
  if (prepared_) return true;
  if (broken_) return false;
  const bool built = lit_.Build(LitShader().name, LitShader().vertex, LitShader().fragment,
                                dialect) &&
                     shadow_.Build(ShadowShader().name, ShadowShader().vertex,
                                   ShadowShader().fragment, dialect) &&
                     sky_.Build(SkyShader().name, SkyShader().vertex, SkyShader().fragment,
                                dialect);
  shadowMapSize_ = shadowMapSize;
  // Without shadows a small map stays bound, so the lit shader always samples a valid texture.
  if (!built || !targets_.EnsureShadow(shadowMapSize_ > 0 ? shadowMapSize_ : 16)) {
    Log::Error("[render] the 3D pass is off: its shaders or shadow map could not be made");
    broken_ = true;
    Release(true);
    // Release has just cleared the flag, so it is set again here; without this the next Prepare
    // would retry.
    broken_ = true;
    return false;
  }
  u_.viewProj = lit_.Uniform("uViewProj");
  u_.lightViewProj = lit_.Uniform("uLightViewProj");
  u_.normalOffset = lit_.Uniform("uNormalOffset");
  u_.texture = lit_.Uniform("uTexture");
  u_.shadowMap = lit_.Uniform("uShadowMap");
  u_.toLight = lit_.Uniform("uToLight");
  u_.lightColor = lit_.Uniform("uLightColor");
  u_.ambientSky = lit_.Uniform("uAmbientSky");
  u_.ambientGround = lit_.Uniform("uAmbientGround");
  u_.shadowStrength = lit_.Uniform("uShadowStrength");
  u_.shadowTexel = lit_.Uniform("uShadowTexel");
  u_.shadowOn = lit_.Uniform("uShadowOn");
  u_.cameraPosition = lit_.Uniform("uCameraPosition");
  u_.fogColor = lit_.Uniform("uFogColor");
  u_.fog = lit_.Uniform("uFog");
  u_.blend = lit_.Uniform("uBlend");
  skyTop_ = sky_.Uniform("uSkyTop");
  skyHorizon_ = sky_.Uniform("uSkyHorizon");
  skyInvViewProj_ = sky_.Uniform("uInvViewProj");
  skyScreenSpace_ = sky_.Uniform("uScreenSpace");
  shadowViewProj_ = shadow_.Uniform("uLightViewProj");

  glGenVertexArrays(1, &emptyVao_);
  glGenVertexArrays(1, &mergedVao_);
  glGenBuffers(1, &mergedVbo_);
  glGenBuffers(1, &mergedIbo_);
  glGenBuffers(1, &instanceVbo_);
  // The layout is recorded once and stays right, because StreamBuffer gives the same buffer names
  // new storage instead of making new names. The index buffer has to be bound while this vertex
  // array is, as the binding is part of it.
  glBindVertexArray(mergedVao_);
  MeshCache::SetVertexLayout(mergedVbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mergedIbo_);
  glBindVertexArray(0);
  prepared_ = true;
  return true;
}

// Returns the pass to its state before Prepare, which may then be called again. The recorded byte
// sizes go back to 0 together with the buffer names, and the item and batch lists are emptied
// because they point to mesh cache entries.
void ScenePass::Release(bool deleteGl) {
  lit_.Release(deleteGl);
  shadow_.Release(deleteGl);
  sky_.Release(deleteGl);
  if (deleteGl) {
    const GLuint vaos[2] = {emptyVao_, mergedVao_};
    const GLuint buffers[3] = {mergedVbo_, mergedIbo_, instanceVbo_};
    // The delete calls ignore names that are 0; the tests spare the GL call when nothing was made.
    if (emptyVao_ || mergedVao_) glDeleteVertexArrays(2, vaos);
    if (mergedVbo_ || mergedIbo_ || instanceVbo_) glDeleteBuffers(3, buffers);
  }
  emptyVao_ = mergedVao_ = mergedVbo_ = mergedIbo_ = instanceVbo_ = 0;
  mergedVboBytes_ = mergedIboBytes_ = instanceBytes_ = 0;
  stageTargets_.Release(deleteGl, textures_);
  prepared_ = false;
  broken_ = false;
  items_.clear();
  batches_.clear();
}

void ScenePass::Render(World& world, const RenderEnvironment& env, int width, int height,
                       RenderStats& stats) {
  if (!prepared_) return;
  ++frame_;
  // Runs before Gather because items and batches hold pointers to cache entries, and dropping an
  // entry after that would leave them dangling.
  if (frame_ % kCollectEvery == 0) {
    meshes_.Collect(frame_);
    stageTargets_.Collect(frame_, textures_);
  }

  stages_.clear();
  world.FindComponents<RenderStage>(stages_);
  std::erase_if(stages_, [](const RenderStage* s) { return !s->Enabled(); });

  cameras_.clear();
  world.FindComponents<Camera>(cameras_);
  std::erase_if(cameras_, [](const Camera* c) { return !c->Enabled(); });
  // Insertion sort: stable (equal depths keep creation order) and allocation-free.
  for (size_t i = 1; i < cameras_.size(); ++i)
    for (size_t j = i; j > 0 && cameras_[j - 1]->depth > cameras_[j]->depth; --j)
      std::swap(cameras_[j - 1], cameras_[j]);

  cameraStages_.clear();
  // Runs parallel to cameras_, index for index, so it is filled after the sort. It also needs
  // stages_ already stripped of disabled stages, since StageOf numbers them by position.
  for (const Camera* c : cameras_) cameraStages_.push_back(StageOf(c->GetObject()));

  // The order matters: Gather must have counted the uses of every mesh before BuildBatches can
  // choose between merging and instancing, and Upload sends what BuildBatches wrote.
  Gather(world, stats);
  BuildBatches(stats);
  Upload();
  if (!stages_.empty()) DrawStages(env, stats);
  if (stageTargets_.Count() > 0) stageTargets_.HideUndrawn(frame_, textures_);

  shadowOn_ = false;
  const Camera* shadowCamera = nullptr;
  // There is one shadow map, fitted to one camera and used by all world cameras. The first in
  // depth order that clears more than depth is preferred, so an overlay camera does not decide the
  // fit.
  for (size_t i = 0; i < cameras_.size() && !shadowCamera; ++i)
    if (cameraStages_[i] == 0 && !cameras_[i]->clearDepthOnly) shadowCamera = cameras_[i];
  // With nothing but depth-only cameras in the world, the first of them is taken.
  for (size_t i = 0; i < cameras_.size() && !shadowCamera; ++i)
    if (cameraStages_[i] == 0) shadowCamera = cameras_[i];
  if (shadowMapSize_ > 0 && shadowCamera && !batches_.empty() && FitShadow(*shadowCamera, env))
    DrawShadow(stats);

  // Bound this late because DrawShadow leaves the shadow framebuffer bound.
  targets_.BindScene();
  bool worldCamera = false;
  for (uint16_t stage : cameraStages_) worldCamera |= stage == 0;
  // DrawCamera does the clearing, so without a world camera the target would keep its old picture;
  // it is made opaque black instead.
  if (!worldCamera) {
    glViewport(0, 0, width, height);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }
  for (size_t i = 0; i < cameras_.size(); ++i)
    if (cameraStages_[i] == 0) DrawCamera(*cameras_[i], env, width, height, 0, stats);
  glBindVertexArray(0);
}

// Walks from the object up through its parents, so the nearest enclosing stage wins. The result is
// the position in stages_ plus one, leaving 0 for the world. Disabled stages are no longer in the
// list, so their objects fall to an outer stage or to the world.
uint16_t ScenePass::StageOf(const SceneObject& object) const {
  if (stages_.empty()) return 0;
  for (const SceneObject* o = &object; o; o = o->Parent())
    for (size_t k = 0; k < stages_.size(); ++k)
      if (&stages_[k]->GetObject() == o) return static_cast<uint16_t>(k + 1);
  return 0;
}

void ScenePass::DrawStages(const RenderEnvironment& env, RenderStats& stats) {
  // A stage is lit by its own sun and ambient light only: no sky, fog or shadow.
  shadowOn_ = false;
  for (size_t k = 0; k < stages_.size(); ++k) {
    const RenderStage& stage = *stages_[k];
    const uint16_t index = static_cast<uint16_t>(k + 1);
    bool hasCamera = false;
    // A stage that no camera belongs to is skipped before its target is begun.
    for (uint16_t s : cameraStages_) hasCamera |= s == index;
    if (!hasCamera) continue;
    if (!stageTargets_.Begin(stage.texture, stage.width, stage.height, 4, textures_, frame_)) continue;
    stageEnv_ = env;
    stageEnv_.lightDirection = stage.lightDirection;
    stageEnv_.lightColor = stage.lightColor;
    stageEnv_.lightIntensity = stage.lightIntensity;
    stageEnv_.ambientSky = stage.ambientSky;
    stageEnv_.ambientGround = stage.ambientGround;
    stageEnv_.sky = false;
    // Equal start and end make DrawCamera's fogEnd > fogStart test fail, which turns fog off. With
    // the sky off too, the camera's own clear settings decide the background.
    stageEnv_.fogStart = stageEnv_.fogEnd = 0.0f;
    for (size_t i = 0; i < cameras_.size(); ++i)
      if (cameraStages_[i] == index)
        DrawCamera(*cameras_[i], stageEnv_, stage.width, stage.height, index, stats);
    stageTargets_.End();
  }
  glBindVertexArray(0);
}

// Makes one item per non-empty submesh of each enabled renderer, with the material's texture,
// colour and region resolved. Along the way it gathers the world-space box of the world's meshes
// for FitShadow.
void ScenePass::Gather(World& world, RenderStats& stats) {
  renderers_.clear();
  items_.clear();
  sceneBounds_ = Bounds::Empty();
  world.FindComponents<MeshRenderer>(renderers_);
  for (MeshRenderer* r : renderers_) {
    if (!r->Enabled()) continue;
    const std::shared_ptr<const Mesh>& mesh = r->GetMesh();
    if (!mesh || mesh->indices.empty()) continue;
    // Called once per renderer, not per submesh, so a mesh with three submeshes and a single
    // renderer still counts as one use and can be merged.
    GpuMesh& gpu = meshes_.Track(mesh, frame_);
    if (!gpu.valid) continue;
    const Mat4 model = r->GetTransform().LocalToWorld();
    const uint16_t stage = StageOf(r->GetObject());
    const Bounds& b = mesh->bounds;
    // Objects in a stage get no shadows, so they must not widen the box. All eight corners are
    // transformed, since after a rotation any of them may be the outermost; i = 5, binary 101,
    // takes max.x, min.y and max.z.
    if (!b.IsEmpty() && stage == 0)
      for (int i = 0; i < 8; ++i) {
        const Vec3 corner((i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y,
                          (i & 4) ? b.max.z : b.min.z);
        sceneBounds_.Encapsulate(Vec3(model * Vec4(corner, 1.0f)));
      }
    ++stats.meshRenderers;
    // A mesh without submeshes is handled as a single one that covers all its indices.
    const size_t submeshes = std::max<size_t>(1, mesh->submeshes.size());
    for (size_t s = 0; s < submeshes; ++s) {
      const SubMesh range = mesh->submeshes.empty()
                                ? SubMesh{0, static_cast<uint32_t>(mesh->indices.size())}
                                : mesh->submeshes[s];
      if (range.indexCount == 0) continue;
      const Material* m = r->SubmeshMaterial(s);
      if (!m) m = &DefaultMaterial();
      Item item;
      item.mesh = &gpu;
      item.indexStart = range.indexStart;
      item.indexCount = range.indexCount;
      item.texture = textures_.Get(m->mainTexture);
      // The material's alpha alone decides: 0.9995 still counts as opaque and 0.99 as blended.
      // Alpha in vertex colours or in the texture has no say here.
      item.blended = m->color.a < 0.999f;
      item.merged = false;
      item.stage = stage;
      item.submesh = static_cast<uint32_t>(s);
      item.model = model;
      item.color = m->color.ToVec4();
      const UvRect region = m->textureRegion.value_or(UvRect::Full());
      item.uvRect = Vec4(region.min, region.Size());
      items_.push_back(item);
    }
  }
}

void ScenePass::BuildBatches(RenderStats& stats) {
  // Settled before the sort because the key depends on it. Small meshes used once are baked
  // together to save draw calls; shared or large ones keep their own buffers and are instanced.
  for (Item& item : items_)
    item.merged = item.mesh->usesThisFrame == 1 &&
                  item.mesh->vertexCount <= kMergeVertexLimit;
  // Items with equal keys share a draw call. Opaque sorts before blended and merged before
  // instanced. Merged items leave mesh and submesh out of the key, so different meshes with the
  // same texture join; instanced items include both, so one index range fits the whole group.
  // Three single-use opaque meshes with one texture become one merged batch, and two renderers of
  // a shared mesh with one submesh and one texture become one batch of two instances.
  const auto key = [](const Item& a) {
    return std::make_tuple(a.stage, a.blended, !a.merged, a.texture,
                           a.merged ? uintptr_t{0} : reinterpret_cast<uintptr_t>(a.mesh),
                           a.merged ? 0u : a.submesh);
  };
  std::sort(items_.begin(), items_.end(),
            [&](const Item& a, const Item& b) { return key(a) < key(b); });

  batches_.clear();
  instances_.clear();
  mergedVertices_.clear();
  mergedIndices_.clear();
  for (size_t i = 0; i < items_.size();) {
    size_t j = i + 1;
    while (j < items_.size() && key(items_[j]) == key(items_[i])) ++j;
    const Item& head = items_[i];
    Batch b{};
    b.merged = head.merged;
    b.blended = head.blended;
    b.stage = head.stage;
    b.texture = head.texture;
    if (head.merged) {
      // A merged batch is a range of mergedIndices_: with 600 indices already stored and 90 added,
      // first is 600 and count is 90.
      b.first = static_cast<uint32_t>(mergedIndices_.size());
      for (size_t k = i; k < j; ++k) MergeItem(items_[k]);
      b.count = static_cast<uint32_t>(mergedIndices_.size()) - b.first;
    } else if (meshes_.Upload(*head.mesh)) {
      b.mesh = head.mesh;
      // The head's range stands for the whole group, while pose, colour and texture region may
      // differ by instance.
      b.first = head.indexStart;
      b.count = head.indexCount;
      b.firstInstance = static_cast<uint32_t>(instances_.size());
      b.instances = static_cast<uint32_t>(j - i);
      for (size_t k = i; k < j; ++k) {
        InstanceData& d = instances_.emplace_back();
        std::memcpy(d.model, glm::value_ptr(items_[k].model), sizeof(d.model));
        std::memcpy(d.color, glm::value_ptr(items_[k].color), sizeof(d.color));
        std::memcpy(d.uvRect, glm::value_ptr(items_[k].uvRect), sizeof(d.uvRect));
      }
    }
    // The count stays 0 when a merge adds nothing or an upload fails, and such a batch is left
    // out.
    if (b.count > 0) {
      batches_.push_back(b);
      ++(b.merged ? stats.mergedBatches : stats.instancedBatches);
    }
    i = j;
  }
}

// Bakes pose, colour and texture region into the vertices, so items with different materials can
// share a draw. Just the vertices that the submesh uses are copied, once each, through remap_:
// with 100 vertices already merged, source indices 4, 7, 4 become 100, 101, 100. The new indices
// count from the start of the merged buffer, so drawing needs no base vertex.
void ScenePass::MergeItem(const Item& item) {
  const Mesh& mesh = *item.mesh->mesh;
  const bool normals = mesh.HasNormals(), uvs = mesh.HasUvs(), colors = mesh.HasColors();
  remap_.assign(mesh.VertexCount(), kUnmapped);
  // The inverse transpose keeps normals perpendicular to their surface under uneven scale: a scale
  // of 2 along x halves the normal's x before it is normalised.
  const Mat3 normalMatrix = glm::transpose(glm::inverse(Mat3(item.model)));
  const Vec2 uvOffset(item.uvRect.x, item.uvRect.y), uvScale(item.uvRect.z, item.uvRect.w);
  const uint32_t end = item.indexStart + item.indexCount;
  for (uint32_t k = item.indexStart; k < end; ++k) {
    const uint32_t src = mesh.indices[k];
    uint32_t& dst = remap_[src];
    if (dst == kUnmapped) {
      dst = static_cast<uint32_t>(mergedVertices_.size());
      Vertex& v = mergedVertices_.emplace_back();
      const Vec3 p = Vec3(item.model * Vec4(mesh.positions[src], 1.0f));
      Vec3 n = normalMatrix * (normals ? mesh.normals[src] : Vec3(0.0f, 1.0f, 0.0f));
      const float len = glm::length(n);
      // A vanishing length, or one that is not a number, fails the comparison and gives an upward
      // normal instead of a bad division.
      n = len > 1e-8f ? n / len : Vec3(0.0f, 1.0f, 0.0f);
      // With an offset of 0.5 and a scale of 0.25, a mesh coordinate of 1 lands at 0.75.
      const Vec2 uv = uvOffset + (uvs ? mesh.uvs[src] : Vec2(0.0f)) * uvScale;
      const Vec4 c = (colors ? mesh.colors[src].ToVec4() : Vec4(1.0f)) * item.color;
      v = Vertex{{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}, {c.x, c.y, c.z, c.w}};
    }
    mergedIndices_.push_back(dst);
  }
}

void ScenePass::Upload() {
  // Binding an index buffer changes the bound vertex array, so the merged one is bound while its
  // buffers are filled and unbound before anything else is touched.
  glBindVertexArray(mergedVao_);
  StreamBuffer(GL_ARRAY_BUFFER, mergedVbo_, mergedVertices_.data(),
               mergedVertices_.size() * sizeof(Vertex), mergedVboBytes_);
  StreamBuffer(GL_ELEMENT_ARRAY_BUFFER, mergedIbo_, mergedIndices_.data(),
               mergedIndices_.size() * sizeof(uint32_t), mergedIboBytes_);
  glBindVertexArray(0);
  StreamBuffer(GL_ARRAY_BUFFER, instanceVbo_, instances_.data(),
               instances_.size() * sizeof(InstanceData), instanceBytes_);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Fits the light's square view to the part where the camera's shadowed range and the scene's box
// overlap, so texels are not spent on empty space. False means nothing can be shadowed, and
// shadowOn_ then stays off. On success it stores the matrix and the texel size that DrawCamera
// needs.
bool ScenePass::FitShadow(const Camera& camera, const RenderEnvironment& env) {
  if (sceneBounds_.IsEmpty()) return false;
  Vec3 toward = env.lightDirection;
  // Written as a negated comparison so that a direction with NaN fails it too; a zero or unusable
  // direction becomes straight down.
  if (!(glm::dot(toward, toward) > 1e-12f) || !std::isfinite(toward.x + toward.y + toward.z))
    toward = Vec3(0.0f, -1.0f, 0.0f);
  toward = glm::normalize(toward);
  // A nearly vertical light would be parallel to the usual up vector and leave the view matrix
  // without a sideways axis, so z serves as up there.
  const Vec3 up = std::fabs(toward.y) > 0.99f ? Vec3(0.0f, 0.0f, 1.0f) : Vec3(0.0f, 1.0f, 0.0f);
  const Mat4 view = glm::lookAtLH(Vec3(0.0f), toward, up);

  // The part of the camera's view that gets shadows, in light space.
  const Transform& t = camera.GetTransform();
  const Vec3 position = t.Position();
  const Quat rotation = t.Rotation();
  const float aspect = camera.Aspect();
  const float nearD = std::max(camera.nearClip, 0.01f);
  // With a far clip of 500 and a shadow distance of 60 the range ends at 60. The lower limit keeps
  // it from being empty or reversed.
  const float farD = std::max(std::min(camera.farClip, env.shadowDistance), nearD + 0.1f);
  Vec3 fmin(std::numeric_limits<float>::max()), fmax(-std::numeric_limits<float>::max());
  for (float d : {nearD, farD}) {
    const float halfH =
        camera.orthographic ? camera.orthographicSize : std::tan(camera.fieldOfView * 0.5f * kDeg2Rad) * d;
    // For a perspective camera the half height grows with distance: a 90 degree field of view
    // gives 10 at distance 10. An orthographic camera has the same size at both ends.
    const float halfW = halfH * aspect;
    for (int i = 0; i < 4; ++i) {
      const Vec3 local((i & 1) ? halfW : -halfW, (i & 2) ? halfH : -halfH, d);
      const Vec3 p = Vec3(view * Vec4(position + rotation * local, 1.0f));
      fmin = glm::min(fmin, p);
      fmax = glm::max(fmax, p);
    }
  }
  Vec3 smin(std::numeric_limits<float>::max()), smax(-std::numeric_limits<float>::max());
  const Bounds& b = sceneBounds_;
  for (int i = 0; i < 8; ++i) {
    const Vec3 corner((i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y,
                      (i & 4) ? b.max.z : b.min.z);
    const Vec3 p = Vec3(view * Vec4(corner, 1.0f));
    smin = glm::min(smin, p);
    smax = glm::max(smax, p);
  }
  // Overlap is taken in x and y only. Depth comes from the whole scene box further down, because
  // something outside the camera's view but nearer to the light can still cast into it.
  const float x0 = std::max(fmin.x, smin.x), x1 = std::min(fmax.x, smax.x);
  const float y0 = std::max(fmin.y, smin.y), y1 = std::min(fmax.y, smax.y);
  if (!(x0 < x1) || !(y0 < y1)) return false;
  // Square texels, and a centre moved in whole texels so that edges do not crawl as the
  // camera moves.
  const float extent = std::max(x1 - x0, y1 - y0) * 1.02f + 0.1f;
  // An overlap of 40 by 30 gives an extent of 40.9, and with a map of 2048 texels one texel covers
  // about 0.02 world units.
  const float texel = extent / static_cast<float>(targets_.ShadowSize());
  Vec2 centre((x0 + x1) * 0.5f, (y0 + y1) * 0.5f);
  centre = glm::floor(centre / texel) * texel;
  const float half = extent * 0.5f;
  const Mat4 proj = glm::orthoLH_NO(centre.x - half, centre.x + half, centre.y - half,
                                    centre.y + half, smin.z - 0.5f, smax.z + 0.5f);
  lightViewProj_ = proj * view;
  // The light's view matrix does not scale, so this size is in world units and DrawCamera can use
  // it to offset along normals.
  shadowTexelWorld_ = texel;
  shadowOn_ = true;
  return true;
}

// The instanced draw call used here has no argument for a first instance, so the attribute
// pointers start at that instance instead. InstanceData takes 96 bytes: for instance 10 the base
// is 960 and the third matrix column starts at 992. The pointers are recorded in the bound vertex
// array, so the mesh's own must be bound, and they are set again for each batch.
void ScenePass::PointInstances(uint32_t firstInstance) const {
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  const GLsizei stride = sizeof(InstanceData);
  const size_t base = static_cast<size_t>(firstInstance) * sizeof(InstanceData);
  for (unsigned c = 0; c < 4; ++c) {
    glEnableVertexAttribArray(kAttribModel0 + c);
    glVertexAttribPointer(kAttribModel0 + c, 4, GL_FLOAT, GL_FALSE, stride,
                          ByteOffset(base + offsetof(InstanceData, model) + c * 16));
    glVertexAttribDivisor(kAttribModel0 + c, 1);
  }
  glEnableVertexAttribArray(kAttribInstanceColor);
  glVertexAttribPointer(kAttribInstanceColor, 4, GL_FLOAT, GL_FALSE, stride,
                        ByteOffset(base + offsetof(InstanceData, color)));
  glVertexAttribDivisor(kAttribInstanceColor, 1);
  glEnableVertexAttribArray(kAttribUvRect);
  glVertexAttribPointer(kAttribUvRect, 4, GL_FLOAT, GL_FALSE, stride,
                        ByteOffset(base + offsetof(InstanceData, uvRect)));
  glVertexAttribDivisor(kAttribUvRect, 1);
}

// Draws the batches of one stage that are blended or not, as asked, and adds the number of draws
// to `calls`. The constants below reach merged geometry because mergedVao_ leaves the per-instance
// arrays disabled; enabling them there would override the constants. The shadow pass binds no
// textures and adds no triangles.
void ScenePass::DrawBatches(bool blended, bool shadow, uint16_t stage, RenderStats& stats,
                            int& calls) {
  // Merged geometry is already in world space with its material applied: the per-instance
  // inputs read as constants (identity pose, white, the whole texture) for it.
  glVertexAttrib4f(kAttribModel0 + 0, 1.0f, 0.0f, 0.0f, 0.0f);
  glVertexAttrib4f(kAttribModel0 + 1, 0.0f, 1.0f, 0.0f, 0.0f);
  glVertexAttrib4f(kAttribModel0 + 2, 0.0f, 0.0f, 1.0f, 0.0f);
  glVertexAttrib4f(kAttribModel0 + 3, 0.0f, 0.0f, 0.0f, 1.0f);
  glVertexAttrib4f(kAttribInstanceColor, 1.0f, 1.0f, 1.0f, 1.0f);
  glVertexAttrib4f(kAttribUvRect, 0.0f, 0.0f, 1.0f, 1.0f);
  for (const Batch& b : batches_) {
    if (b.blended != blended || b.stage != stage) continue;
    if (!shadow) glBindTexture(GL_TEXTURE_2D, b.texture);
    if (b.merged) {
      glBindVertexArray(mergedVao_);
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.count), GL_UNSIGNED_INT,
                     ByteOffset(b.first * sizeof(uint32_t)));
      if (!shadow) stats.triangles += b.count / 3;
    } else {
      glBindVertexArray(b.mesh->vao);
      PointInstances(b.firstInstance);
      glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(b.count), GL_UNSIGNED_INT,
                              ByteOffset(b.first * sizeof(uint32_t)),
                              static_cast<GLsizei>(b.instances));
      // 300 indices drawn for 50 instances count as 5000 triangles.
      if (!shadow) stats.triangles += static_cast<int64_t>(b.count / 3) * b.instances;
    }
    ++calls;
  }
  glBindVertexArray(0);
}

void ScenePass::DrawShadow(RenderStats& stats) {
  targets_.BindShadow();
  const int size = targets_.ShadowSize();
  glViewport(0, 0, size, size);
  // Clearing obeys both the scissor and the depth mask, so both are set before glClear to make it
  // reach the whole map.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  // Both faces cast (open meshes and planes too); the offset keeps lit faces out of their own
  // shadow.
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 4.0f);
  shadow_.Use();
  glUniformMatrix4fv(shadowViewProj_, 1, GL_FALSE, glm::value_ptr(lightViewProj_));
  int calls = 0;
  // Opaque world batches alone cast shadows; blended ones are left out.
  DrawBatches(false, true, 0, stats, calls);
  stats.shadowDrawCalls += calls;
  // Left on, the offset would also shift the depths that DrawCamera writes.
  glDisable(GL_POLYGON_OFFSET_FILL);
}

// Draws one camera into the bound framebuffer: background, opaque batches, then blended ones. It
// sets the state it relies on itself, so cameras can follow one another, and later ones draw over
// earlier ones.
void ScenePass::DrawCamera(const Camera& camera, const RenderEnvironment& env, int width,
                           int height, uint16_t stage, RenderStats& stats) {
  const Vec4 vp = camera.viewport;
  const int x = static_cast<int>(std::lround(Clamp01(vp.x) * width));
  const int y = static_cast<int>(std::lround(Clamp01(vp.y) * height));
  // The viewport is given in fractions of the target: 0.5, 0, 0.5, 1 on 1280 x 720 gives x 640, y
  // 0 and 640 x 720 pixels. Whatever would stick out past the right or top edge is cut off, and an
  // empty result skips the camera.
  const int w = std::min(width - x, static_cast<int>(std::lround(std::max(vp.z, 0.0f) * width)));
  const int h = std::min(height - y, static_cast<int>(std::lround(std::max(vp.w, 0.0f) * height)));
  if (w <= 0 || h <= 0) return;
  ++stats.cameras;
  glViewport(x, y, w, h);
  // glClear ignores the viewport, so without the scissor this camera would wipe the areas of the
  // others.
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, w, h);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  if (camera.clearDepthOnly) {
    glClear(GL_DEPTH_BUFFER_BIT);
  } else if (env.sky) {
    // Colour needs no clearing because the sky covers it. With the depth test off nothing is
    // written to depth either, so all geometry can draw over the sky.
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    sky_.Use();
    SetColor(skyTop_, env.skyTop);
    SetColor(skyHorizon_, env.skyHorizon);
    const Mat4 inverse = glm::inverse(camera.ProjectionMatrix() * camera.ViewMatrix());
    glUniformMatrix4fv(skyInvViewProj_, 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform1f(skyScreenSpace_, camera.orthographic ? 1.0f : 0.0f);
    // The triangle has no vertex data, but a core profile context still needs some vertex array
    // bound to draw.
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.sceneDrawCalls;
  } else {
    const Color& c = camera.clearColor;
    glClearColor(c.r, c.g, c.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  if (!batches_.empty()) {
    lit_.Use();
    const Mat4 viewProj = camera.ProjectionMatrix() * camera.ViewMatrix();
    glUniformMatrix4fv(u_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniformMatrix4fv(u_.lightViewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj_));
    // One and a half texels: with texels of 0.02 world units the offset is 0.03.
    glUniform1f(u_.normalOffset, shadowTexelWorld_ * 1.5f);
    glUniform1i(u_.texture, 0);
    glUniform1i(u_.shadowMap, 1);
    Vec3 toLight = -env.lightDirection;
    // A light direction of zero length cannot be normalised, so the light then comes from straight
    // above.
    toLight = glm::dot(toLight, toLight) > 1e-12f ? glm::normalize(toLight) : Vec3(0, 1, 0);
    glUniform3f(u_.toLight, toLight.x, toLight.y, toLight.z);
    const float k = std::max(env.lightIntensity, 0.0f);
    glUniform3f(u_.lightColor, env.lightColor.r * k, env.lightColor.g * k, env.lightColor.b * k);
    SetColor(u_.ambientSky, env.ambientSky);
    SetColor(u_.ambientGround, env.ambientGround);
    glUniform1f(u_.shadowStrength, Clamp01(env.shadowStrength));
    glUniform1f(u_.shadowTexel, 1.0f / static_cast<float>(std::max(targets_.ShadowSize(), 1)));
    glUniform1f(u_.shadowOn, shadowOn_ ? 1.0f : 0.0f);
    const Vec3 eye = camera.GetTransform().Position();
    glUniform3f(u_.cameraPosition, eye.x, eye.y, eye.z);
    // Fog takes the colour of the background it fades into.
    SetColor(u_.fogColor, env.sky ? env.skyHorizon : camera.clearColor);
    // The fog is full before the far clip (both scaled down together when the camera sees less
    // far), so the far plane never cuts through what is in view: the ground fades into the sky.
    const bool fog = env.fogEnd > env.fogStart;
    // With fog from 100 to 400 and a far clip of 200 the scale is 190 / 400 = 0.475, so fog runs
    // from 47.5 to 190.
    const float fogScale = fog ? std::min(1.0f, camera.farClip * 0.95f / env.fogEnd) : 1.0f;
    const float fogStart = env.fogStart * fogScale, fogEnd = env.fogEnd * fogScale;
    // The second value is the inverse of the fog's length, about 0.007 for those numbers, and 0
    // when there is no fog.
    glUniform2f(u_.fog, fog ? fogStart : 0.0f, fog ? 1.0f / (fogEnd - fogStart) : 0.0f);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, targets_.ShadowTexture());
    // DrawBatches binds its textures to the active unit, so unit 0 has to be current again or they
    // would replace the shadow map on unit 1.
    glActiveTexture(GL_TEXTURE0);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The world is left-handed and meshes wind so that cross(b - a, c - a) points out: front
    // faces appear clockwise on screen.
    glFrontFace(GL_CW);
    int calls = 0;
    glUniform1f(u_.blend, 0.0f);
    DrawBatches(false, false, stage, stats, calls);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: drawing alpha 0.5 over 1
    // gives 0.5 + 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Blended surfaces are still hidden by opaque ones in front, but they write no depth and so do
    // not hide each other.
    glDepthMask(GL_FALSE);
    glUniform1f(u_.blend, 1.0f);
    DrawBatches(true, false, stage, stats, calls);
    stats.sceneDrawCalls += calls;
  }
  // The mask goes back on because a later depth clear would have no effect without it. The scissor
  // goes off below since it would also cut the blits that resolve and present the frame.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
}

}  // namespace carvex::gl
