/*
 * Keeps one GPU copy of each tracked mesh and hands it out by the mesh's address. Track is called
 * first in a frame for a renderer's mesh: it refreshes a stale entry and counts the use. Upload
 * then makes the buffers on demand from the live mesh, and a vao of 0 is the mark that none exist
 * yet. Drop clears those names, so Collect, Release and a stale Track all lead back to the same
 * state, from which Upload can start again.
 */
#include "engine/render/gl/mesh_cache.h"

#include <cstddef>
#include <cstring>

#include "engine/core/log.h"
#include "engine/render/gl/shader_sources.h"

namespace carvex::gl {
namespace {

// Frames an unused entry is kept (a mesh hidden for a moment keeps its buffers).
constexpr uint64_t kKeepUnusedFrames = 300;

// Compares control blocks, not addresses. The weak reference keeps its control block allocated, so
// a new mesh placed at a freed mesh's address still has a different one.
bool SameOwner(const std::weak_ptr<const Mesh>& a, const std::shared_ptr<const Mesh>& b) {
  return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

GpuMesh& MeshCache::Track(const std::shared_ptr<const Mesh>& mesh, uint64_t frame) {
  const Mesh* key = mesh.get();
  auto it = entries_.find(key);
  if (it == entries_.end()) it = entries_.emplace(key, std::make_unique<GpuMesh>()).first;
  GpuMesh& e = *it->second;
  // Counts are compared, not contents: new positions with the same number of vertices leave the
  // entry fresh and its buffers as they are.
  const bool fresh = e.mesh == key && !e.owner.expired() && SameOwner(e.owner, mesh) &&
                     e.vertexCount == key->VertexCount() && e.indexCount == key->indices.size() &&
                     e.submeshCount == key->submeshes.size();
  if (!fresh) {
    // The old buffers must go before the counts are replaced, since Upload returns early while vao
    // is set and would keep drawing them.
    Drop(e, true);
    e.mesh = key;
    e.owner = mesh;
    e.vertexCount = key->VertexCount();
    e.indexCount = key->indices.size();
    e.submeshCount = key->submeshes.size();
    e.valid = key->IsValid(true) && e.indexCount > 0;
    if (!e.valid && e.indexCount > 0)
      Log::Warning(Str("[render] a mesh of ", e.vertexCount, " vertices is inconsistent; not drawn"));
  }
  // The first use in a new frame restarts the count, so three renderers sharing a mesh leave it at
  // 3 whatever the frame before had.
  if (e.usedFrame != frame) {
    e.usedFrame = frame;
    e.usesThisFrame = 0;
  }
  ++e.usesThisFrame;
  return e;
}

void MeshCache::WriteVertices(const Mesh& mesh, Vertex* out) {
  const bool normals = mesh.HasNormals(), uvs = mesh.HasUvs(), colors = mesh.HasColors();
  for (size_t i = 0; i < mesh.positions.size(); ++i) {
    Vertex& v = out[i];
    const Vec3& p = mesh.positions[i];
    v.position[0] = p.x;
    v.position[1] = p.y;
    v.position[2] = p.z;
    const Vec3 n = normals ? mesh.normals[i] : Vec3(0.0f, 1.0f, 0.0f);
    v.normal[0] = n.x;
    v.normal[1] = n.y;
    v.normal[2] = n.z;
    const Vec2 uv = uvs ? mesh.uvs[i] : Vec2(0.0f);
    v.uv[0] = uv.x;
    v.uv[1] = uv.y;
    const Color c = colors ? mesh.colors[i] : Color::White();
    v.color[0] = c.r;
    v.color[1] = c.g;
    v.color[2] = c.b;
    v.color[3] = c.a;
  }
}

void MeshCache::SetVertexLayout(GLuint vbo) {
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  const GLsizei stride = sizeof(Vertex);
  glEnableVertexAttribArray(kAttribPosition);
  glVertexAttribPointer(kAttribPosition, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(kAttribNormal);
  glVertexAttribPointer(kAttribNormal, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(kAttribUv);
  glVertexAttribPointer(kAttribUv, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(Vertex, uv)));
  glEnableVertexAttribArray(kAttribColor);
  glVertexAttribPointer(kAttribColor, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(Vertex, color)));
}

// Reads the mesh through the plain pointer, so the caller must still hold the mesh alive, as it
// does right after Track.
bool MeshCache::Upload(GpuMesh& e) {
  if (!e.valid) return false;
  if (e.vao) return true;
  const Mesh& mesh = *e.mesh;
  scratch_.resize(mesh.VertexCount());
  WriteVertices(mesh, scratch_.data());
  glGenVertexArrays(1, &e.vao);
  glGenBuffers(1, &e.vbo);
  glGenBuffers(1, &e.ibo);
  glBindVertexArray(e.vao);
  glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch_.size() * sizeof(Vertex)),
               scratch_.data(), GL_STATIC_DRAW);
  SetVertexLayout(e.vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
               mesh.indices.data(), GL_STATIC_DRAW);
  // The vertex array records the index buffer binding, so it is unbound only after that buffer is
  // bound and filled.
  glBindVertexArray(0);
  return true;
}

void MeshCache::Drop(GpuMesh& e, bool deleteGl) {
  if (deleteGl) {
    if (e.vao) glDeleteVertexArrays(1, &e.vao);
    if (e.vbo) glDeleteBuffers(1, &e.vbo);
    if (e.ibo) glDeleteBuffers(1, &e.ibo);
  }
  e.vao = e.vbo = e.ibo = 0;
}

// Keys are gathered first because erasing inside the loop would invalidate its iterator. An entry
// last used in frame 100 is kept through frame 400 and goes in the first call after that.
void MeshCache::Collect(uint64_t frame) {
  doomed_.clear();
  for (auto& [key, e] : entries_)
    if (e->owner.expired() || frame > e->usedFrame + kKeepUnusedFrames) doomed_.push_back(key);
  for (const Mesh* key : doomed_) {
    auto it = entries_.find(key);
    Drop(*it->second, true);
    entries_.erase(it);
  }
}

// With `deleteGl` false the names are just forgotten, as they mean nothing once their context is
// gone.
void MeshCache::Release(bool deleteGl) {
  for (auto& [key, e] : entries_) Drop(*e, deleteGl);
}

size_t MeshCache::UploadedCount() const {
  size_t n = 0;
  for (const auto& [key, e] : entries_) n += e->vao != 0;
  return n;
}

}  // namespace carvex::gl
