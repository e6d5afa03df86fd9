#pragma once
// A rectangle as the text parser ParseRect reads it: corner position and size, in the caller's units.

namespace Kestrel {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace Kestrel
