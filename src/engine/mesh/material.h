#pragma once
// Material: how a submesh looks. A plain value (colour, texture asset path, texture region, name)
// with no GPU state, so copying one is cheap; renderers share materials through
// std::shared_ptr<Material> and copy one only to change it for a single renderer.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/math/math.h"
#include "engine/mesh/uv_rect.h"

namespace carvex {

struct Material {
  /// For logs and the inspector, e.g. "AppleSkin".
  std::string name;
  /// Multiplies the texture and the vertex colours.
  Color color = Color::White();
  /// Asset path of the main texture ("Assets/Project/Textures/Apple.png"); empty for none.
  std::string mainTexture;
  /// The part of the main texture the UVs 0..1 map onto (an atlas cell); unset for all of it.
  std::optional<UvRect> textureRegion;

  friend bool operator==(const Material&, const Material&) = default;
};

/// Texture paths named by every material read from a template or scene so far, each once, in
/// reading order. A renderer makes them ready ahead of their first draw: a cut face's material
/// sits in a component until the first cut, many frames after its template loaded. Main thread.
void NoteMaterialTexture(std::string_view assetPath);
size_t NotedMaterialTextureCount();
/// The `index`th noted path (index < NotedMaterialTextureCount()).
const std::string& NotedMaterialTexture(size_t index);

}  // namespace carvex
