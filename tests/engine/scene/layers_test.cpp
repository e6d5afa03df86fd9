/*
 * Looks layers up by name and by number and checks the bit mask built from a name, including names
 * and numbers without a layer.
 */
#include <gtest/gtest.h>

#include "engine/scene/layers.h"

namespace carvex {
namespace {

TEST(Layers, NamesAndNumbersOfTheLayerTable) {
  struct Case {
    const char* name;
    int layer;
  };
  const Case cases[] = {{"Default", 0}, {"UI", 5}, {"ui", -1}, {"", -1}, {"Water", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Layers::NameToLayer(c.name), c.layer);
    // UI is layer 5, so its mask is 1u << 5 = 32; an unknown name selects nothing.
    EXPECT_EQ(Layers::Mask(c.name), c.layer < 0 ? 0u : 1u << c.layer);
    if (c.layer >= 0) {
      EXPECT_EQ(Layers::LayerToName(c.layer), c.name);
    }
  }
  EXPECT_EQ(Layers::LayerToName(1), "") << "free for content";
  EXPECT_EQ(Layers::LayerToName(-1), "");
  EXPECT_EQ(Layers::LayerToName(Layers::kCount), "");
}

}  // namespace
}  // namespace carvex
