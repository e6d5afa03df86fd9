#pragma once
// The game's screenshots read back for tests: a small PNG reader (8-bit RGB or RGBA, not
// interlaced, as the executable writes them) and colour helpers.

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;

struct Rgb {
  int r = 0, g = 0, b = 0;
};

/// An 8-bit RGB or RGBA picture as the game's screenshots write it (rows top to bottom).
struct Picture {
  int width = 0, height = 0, channels = 0;
  std::vector<uint8_t> pixels;
  /// The colour at a fraction of the width and of the height from the top.
  Rgb At(double fx, double fy) const {
    const size_t i = (static_cast<size_t>(fy * height) * width + static_cast<size_t>(fx * width)) * channels;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }
};

inline uint32_t BigEndian(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

/// Reads a non-interlaced 8-bit PNG; an empty picture when the file is not one.
inline Picture ReadPng(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
  Picture picture;
  if (file.size() < 8 || file[1] != 'P' || file[2] != 'N' || file[3] != 'G') return picture;
  std::vector<uint8_t> packed;
  for (size_t at = 8; at + 12 <= file.size();) {
    const uint32_t length = BigEndian(&file[at]);
    const std::string kind(file.begin() + at + 4, file.begin() + at + 8);
    const uint8_t* body = &file[at + 8];
    if (at + 12 + length > file.size()) return {};
    if (kind == "IHDR") {
      picture.width = static_cast<int>(BigEndian(body));
      picture.height = static_cast<int>(BigEndian(body + 4));
      picture.channels = body[9] == 6 ? 4 : body[9] == 2 ? 3 : 0;
      if (body[8] != 8 || picture.channels == 0 || body[12] != 0) return {};
    } else if (kind == "IDAT") {
      packed.insert(packed.end(), body, body + length);
    }
    at += 12 + length;
  }
  const size_t stride = static_cast<size_t>(picture.width) * picture.channels;
  std::vector<uint8_t> raw((stride + 1) * picture.height);
  uLongf rawLength = raw.size();
  if (raw.empty() || uncompress(raw.data(), &rawLength, packed.data(), packed.size()) != Z_OK) return {};
  picture.pixels.assign(stride * picture.height, 0);
  const int bpp = picture.channels;
  for (int y = 0; y < picture.height; ++y) {
    const uint8_t filter = raw[y * (stride + 1)];
    const uint8_t* in = &raw[y * (stride + 1) + 1];
    uint8_t* out = &picture.pixels[y * stride];
    const uint8_t* up = y > 0 ? out - stride : nullptr;
    for (size_t i = 0; i < stride; ++i) {
      const int a = i >= size_t(bpp) ? out[i - bpp] : 0, b = up ? up[i] : 0, c = up && i >= size_t(bpp) ? up[i - bpp] : 0;
      int predictor = 0;
      if (filter == 1) predictor = a;
      if (filter == 2) predictor = b;
      if (filter == 3) predictor = (a + b) / 2;
      if (filter == 4) {
        const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[i] = static_cast<uint8_t>(in[i] + predictor);
    }
  }
  return picture;
}

inline bool Near(Rgb got, Rgb want, int tolerance = 12) {
  return std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
         std::abs(got.b - want.b) <= tolerance;
}

}  // namespace e2e
