#pragma once
// Layers: the names of the 32 object layers (SceneObject::Layer). Layer 0 "Default" holds the
// world and layer 5 "UI" the interface (the launch scene's canvases sit there); the others are
// free for content. Code asks for a layer by name instead of writing its number, so the
// physics, the renderer and the game agree on one table.

#include <cstdint>
#include <string_view>

namespace carvex {

class Layers {
 public:
  static constexpr int kCount = 32;

  /// The layer named `name`, or -1 when no layer has that name (names are case-sensitive).
  static int NameToLayer(std::string_view name);
  /// The name of `layer`; empty for an unnamed layer or one outside 0..31.
  static std::string_view LayerToName(int layer);
  /// The bit of each named layer in a 32-bit layer mask (0 for a name no layer has).
  static uint32_t Mask(std::string_view name);
};

}  // namespace carvex
