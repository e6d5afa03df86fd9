#pragma once
// StringHash: a transparent hash so that maps keyed by std::string can be searched with a
// std::string_view without building a string (no allocation in the frame loop).

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace carvex::gl {

struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  size_t operator()(const std::string& s) const { return std::hash<std::string_view>{}(s); }
};

}  // namespace carvex::gl
