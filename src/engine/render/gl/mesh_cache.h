#pragma once
// MeshCache: the GPU copies of the meshes that renderers draw, keyed by the mesh they mirror.
// An entry knows whether its mesh is still alive (it holds a weak reference), so a freed mesh
// whose address is reused is never drawn with the old buffers; entries of meshes that are gone
// or unused for a while are dropped by Collect. Buffers are made only for meshes drawn through
// them (shared meshes, drawn instanced); single-use meshes are merged on the CPU each frame and
// need none. Internal to the GL renderer.

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/mesh/mesh.h"

namespace carvex::gl {

/// The vertex layout of every 3D buffer (mesh buffers and the per-frame merged stream).
struct Vertex {
  float position[3];
  float normal[3];
  float uv[2];
  float color[4];
};

/// Per-instance data of an instanced draw.
struct InstanceData {
  float model[16];   ///< local to world, column major
  float color[4];    ///< material colour
  float uvRect[4];   ///< texture region: offset x, y, scale x, y
};

/// One mesh as the renderer knows it.
struct GpuMesh {
  const Mesh* mesh = nullptr;
  std::weak_ptr<const Mesh> owner;
  size_t vertexCount = 0, indexCount = 0, submeshCount = 0;
  bool valid = false;        ///< the mesh's arrays agree (checked once, logged when not)
  GLuint vao = 0, vbo = 0, ibo = 0;
  uint64_t usedFrame = 0;    ///< last frame a renderer drew it
  int usesThisFrame = 0;     ///< renderers drawing it this frame
};

class MeshCache {
 public:
  MeshCache() { entries_.reserve(512); }
  ~MeshCache() { Release(true); }
  MeshCache(const MeshCache&) = delete;
  MeshCache& operator=(const MeshCache&) = delete;

  /// The entry for `mesh`, counting one more use in `frame`. A stale entry (its mesh freed, or
  /// its sizes changed) is made fresh first.
  GpuMesh& Track(const std::shared_ptr<const Mesh>& mesh, uint64_t frame);
  /// Makes the entry's buffers when it has none. False for an invalid mesh.
  bool Upload(GpuMesh& entry);
  /// Drops entries whose mesh is gone or that no renderer drew for a while.
  void Collect(uint64_t frame);
  /// Forgets every buffer (deleting them unless the context is gone); entries stay.
  void Release(bool deleteGl);

  size_t EntryCount() const { return entries_.size(); }
  size_t UploadedCount() const;

  /// Points attributes 0..3 of the bound vertex array at `Vertex` data in `vbo`.
  static void SetVertexLayout(GLuint vbo);
  /// Fills `out` (VertexCount entries) from the mesh, with defaults for absent channels.
  static void WriteVertices(const Mesh& mesh, Vertex* out);

 private:
  void Drop(GpuMesh& entry, bool deleteGl);

  std::unordered_map<const Mesh*, std::unique_ptr<GpuMesh>> entries_;
  std::vector<Vertex> scratch_;
  std::vector<const Mesh*> doomed_;
};

}  // namespace carvex::gl
