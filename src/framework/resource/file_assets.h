#pragma once
// The two asset values the resource manager makes by itself from a file: its text, or its bytes.
// Kinds without a decoder of their own (textures before a renderer plugs in, sounds) arrive as
// BytesAsset too, so that whoever asked can decode them.

#include <cstdint>
#include <string>
#include <vector>

namespace carvex {

/// A text file, UTF-8 as stored (kind "text").
struct TextAsset {
  std::string path;  ///< the asset path it was read from
  std::string text;
};

/// A file's bytes as stored (kind "bytes", or any kind without a decoder).
struct BytesAsset {
  std::string path;  ///< the asset path it was read from
  std::vector<uint8_t> bytes;
};

}  // namespace carvex
