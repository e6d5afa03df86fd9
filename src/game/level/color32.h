#pragma once
// A colour of four 8-bit channels, as the text parser ParseColor32 reads it.

#include <cstdint>

namespace Kestrel {

struct Color32 {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Color32&, const Color32&) = default;
};

}  // namespace Kestrel
