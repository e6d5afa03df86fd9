/*
 * Turns shape settings into a mesh and hands it to the object's renderer. Rebuild writes the
 * settings into a text key, looks that key up in a process-wide cache and calls a mesh builder
 * only on a miss. The default material takes the same path through a second cache, keyed by colour
 * and texture. Both caches hold weak pointers, so the renderers keep the shared objects alive. The
 * key and the builder call must cover the same settings, otherwise two different shapes would
 * share one mesh.
 */
#include "engine/mesh/mesh_shape.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/mesh/extrusion_builder.h"
#include "engine/mesh/material.h"
#include "engine/mesh/mesh_builder.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/scene/scene_object.h"

namespace carvex {

namespace {

enum class ShapeKind { Box, Cylinder, Sphere, Capsule, Torus, Lathe, Extrusion, Unknown };

// Names match exactly, case included. Both callers turn Unknown into Box.
ShapeKind KindOf(std::string_view name) {
  if (name == "box") return ShapeKind::Box;
  if (name == "cylinder") return ShapeKind::Cylinder;
  if (name == "sphere") return ShapeKind::Sphere;
  if (name == "capsule") return ShapeKind::Capsule;
  if (name == "torus") return ShapeKind::Torus;
  if (name == "lathe") return ShapeKind::Lathe;
  if (name == "extrusion") return ShapeKind::Extrusion;
  return ShapeKind::Unknown;
}

/// Appends the exact bits of a float (negative zero counts as zero), so keys never merge two
/// settings that print alike.
void AppendFloat(std::string& key, float value) {
  // Eight hex digits and the terminator fit. Adding 0.0f turns -0.0 into +0.0, so both give
  // 00000000, while 1.0 gives 3f800000.
  char text[16];
  std::snprintf(text, sizeof text, "%08x", std::bit_cast<uint32_t>(value + 0.0f));
  key += text;
  key += ',';
}

void AppendInt(std::string& key, int value) {
  key += std::to_string(value);
  key += ',';
}

void AppendPoints(std::string& key, const std::vector<Vec2>& points) {
  key += '[';
  for (const Vec2& p : points) {
    AppendFloat(key, p.x);
    AppendFloat(key, p.y);
  }
  key += ']';
}

/// Shared objects by key. Entries hold no ownership, so a mesh goes away with its last renderer;
/// expired entries are swept whenever the map has doubled since the last sweep.
template <typename T>
class SharedCache {
 public:
  std::shared_ptr<const T> Find(const std::string& key) const {
    auto it = entries_.find(key);
    // An entry whose object is gone locks to null, so callers see it as a plain miss and build
    // again.
    return it == entries_.end() ? nullptr : it->second.lock();
  }
  void Put(const std::string& key, const std::shared_ptr<const T>& value) {
    // Assignment also replaces an expired entry left under the same key.
    entries_[key] = value;
    // The first sweep comes at 32 entries. If 20 survive, the next comes at 40; the floor of 16
    // keeps a nearly empty map from being swept on each insertion.
    if (entries_.size() >= 2 * sweptSize_) {
      std::erase_if(entries_, [](const auto& entry) { return entry.second.expired(); });
      sweptSize_ = std::max<size_t>(entries_.size(), 16);
    }
  }
  size_t LiveCount() const {
    size_t n = 0;
    for (const auto& entry : entries_) n += entry.second.expired() ? 0 : 1;
    return n;
  }

 private:
  std::unordered_map<std::string, std::weak_ptr<const T>> entries_;
  size_t sweptSize_ = 16;
};

// Built on first use, so components created during start-up do not depend on the order of static
// initialisation.
SharedCache<Mesh>& Meshes() {
  static SharedCache<Mesh> cache;
  return cache;
}

SharedCache<Material>& DefaultMaterials() {
  static SharedCache<Material> cache;
  return cache;
}

}  // namespace

void MeshShape::OnCreated() { Rebuild(); }

std::string MeshShape::SettingsKey() const {
  ShapeKind kind = KindOf(shape);
  // The same fallback as in Rebuild: an unknown name shares the key, and so the mesh, of a box
  // with this size.
  if (kind == ShapeKind::Unknown) kind = ShapeKind::Box;
  std::string key;
  key.reserve(64);
  switch (kind) {
    case ShapeKind::Box:
      key = "box:";
      AppendFloat(key, size.x);
      AppendFloat(key, size.y);
      AppendFloat(key, size.z);
      break;
    case ShapeKind::Cylinder:
      key = "cylinder:";
      AppendFloat(key, radius);
      AppendFloat(key, height);
      AppendInt(key, segments);
      break;
    case ShapeKind::Sphere:
      key = "sphere:";
      AppendFloat(key, radius);
      AppendInt(key, segments);
      AppendInt(key, rings);
      break;
    case ShapeKind::Capsule:
      key = "capsule:";
      AppendFloat(key, radius);
      AppendFloat(key, height);
      AppendInt(key, segments);
      AppendInt(key, rings);
      break;
    case ShapeKind::Torus:
      key = "torus:";
      AppendFloat(key, radius);
      AppendFloat(key, tubeRadius);
      AppendInt(key, segments);
      AppendInt(key, rings);
      break;
    case ShapeKind::Lathe:
      key = "lathe:";
      // The smoothing angle is not in the key because Rebuild leaves it at the builder's default.
      // A setting newly passed to a builder there has to be added here too.
      AppendInt(key, segments);
      AppendPoints(key, profile);
      break;
    case ShapeKind::Extrusion:
      key = "extrusion:";
      AppendFloat(key, depth);
      AppendFloat(key, bevel);
      AppendInt(key, bevelSegments);
      AppendPoints(key, outline);
      break;
    case ShapeKind::Unknown:
      break;
  }
  return key;
}

void MeshShape::Rebuild() {
  ShapeKind kind = KindOf(shape);
  if (kind == ShapeKind::Unknown) {
    Log::Warning(Str("[mesh] ", Name(), ": unknown shape '", shape,
                     "' (box, cylinder, sphere, capsule, torus, lathe, extrusion); a box is built"));
    kind = ShapeKind::Box;
  }
  const std::string key = SettingsKey();
  std::shared_ptr<const Mesh> mesh = Meshes().Find(key);
  if (!mesh) {
    Mesh built;
    switch (kind) {
      case ShapeKind::Box: built = MakeBox({.size = size}); break;
      case ShapeKind::Cylinder:
        built = MakeCylinder({.radius = radius, .height = height, .segments = segments});
        break;
      case ShapeKind::Sphere:
        built = MakeSphere({.radius = radius, .segments = segments, .rings = rings});
        break;
      case ShapeKind::Capsule:
        built = MakeCapsule(
            {.radius = radius, .height = height, .segments = segments, .rings = rings});
        break;
      case ShapeKind::Torus:
        built = MakeTorus({.majorRadius = radius,
                           .minorRadius = tubeRadius,
                           .majorSegments = segments,
                           .minorSegments = rings});
        break;
      case ShapeKind::Lathe: built = MakeLathe({.profile = profile, .segments = segments}); break;
      case ShapeKind::Extrusion:
        built = MakeExtrusion(
            {.outline = outline, .depth = depth, .bevel = bevel, .bevelSegments = bevelSegments});
        break;
      case ShapeKind::Unknown: break;
    }
    // The cache takes no ownership, so this local pointer alone keeps a new mesh alive until the
    // renderer has it.
    mesh = std::make_shared<const Mesh>(std::move(built));
    Meshes().Put(key, mesh);
  }

  MeshRenderer* renderer = GetComponent<MeshRenderer>();
  if (!renderer) renderer = &GetObject().AddComponent<MeshRenderer>();
  renderer->SetMesh(std::move(mesh));
  // Only a renderer without materials gets the default one, so materials set beforehand stay. A
  // later Rebuild finds the first default in place and does not apply a changed colour or texture.
  if (renderer->MaterialCount() == 0) {
    std::string materialKey;
    AppendFloat(materialKey, color.r);
    AppendFloat(materialKey, color.g);
    AppendFloat(materialKey, color.b);
    AppendFloat(materialKey, color.a);
    // The texture path goes last without a separator: the four colour fields before it have a
    // fixed width, so no two settings can run together into one key.
    materialKey += texture;
    std::shared_ptr<const Material> material = DefaultMaterials().Find(materialKey);
    if (!material) {
      Material made;
      made.name = "MeshShape";
      made.color = color;
      made.mainTexture = texture;
      material = std::make_shared<const Material>(std::move(made));
      DefaultMaterials().Put(materialKey, material);
    }
    renderer->AddMaterial(std::move(material));
  }
}

size_t MeshShape::SharedMeshCount() { return Meshes().LiveCount(); }

}  // namespace carvex
