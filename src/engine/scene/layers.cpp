#include "engine/scene/layers.h"

#include <array>

namespace carvex {

namespace {

// Constant data: readable from static initialisers of other files in any order.
constexpr std::array<std::string_view, Layers::kCount> kNames = {"Default", "", "", "", "", "UI"};

}  // namespace

int Layers::NameToLayer(std::string_view name) {
  if (name.empty()) return -1;
  for (int i = 0; i < kCount; ++i)
    if (kNames[i] == name) return i;
  return -1;
}

std::string_view Layers::LayerToName(int layer) {
  return layer >= 0 && layer < kCount ? kNames[layer] : std::string_view();
}

uint32_t Layers::Mask(std::string_view name) {
  const int layer = NameToLayer(name);
  return layer < 0 ? 0u : 1u << layer;
}

}  // namespace carvex
