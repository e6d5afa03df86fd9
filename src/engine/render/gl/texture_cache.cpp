#include "engine/render/gl/texture_cache.h"

#include <SDL.h>
#include "engine/render/gl/image_library.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/media_check.h"
#include "engine/core/paths.h"
#include "engine/core/quote.h"

namespace carvex::gl {
namespace {

// Fully transparent texels usually hold black; filtering would mix that black into the edges
// of what is visible, and an opaque surface showing such a texel would show black. Give every
// transparent texel the colour of the nearest visible ones, one ring of texels at a time.
void BleedIntoTransparent(std::vector<uint8_t>& rgba, int width, int height) {
  const size_t count = static_cast<size_t>(width) * height;
  // State 1 keeps a texel from entering a ring twice and from being read as a colour source until
  // its whole ring is done.
  std::vector<uint8_t> state(count);  // 0 unknown, 1 queued, 2 known
  std::vector<uint32_t> ring, next;
  std::vector<uint8_t> colours;
  for (size_t i = 0; i < count; ++i) state[i] = rgba[i * 4 + 3] > 0 ? 2 : 0;
  const auto enqueueNeighbours = [&](size_t i, std::vector<uint32_t>& out) {
    const int x = static_cast<int>(i % width), y = static_cast<int>(i / width);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = x + dx, ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
        const size_t j = static_cast<size_t>(ny) * width + nx;
        if (state[j] != 0) continue;
        state[j] = 1;
        out.push_back(static_cast<uint32_t>(j));
      }
  };
  // The first ring touches visible texels. An image with no transparent texel, or with no visible
  // one, leaves it empty and comes back unchanged.
  for (size_t i = 0; i < count; ++i)
    if (state[i] == 2) enqueueNeighbours(i, ring);
  while (!ring.empty()) {
    colours.resize(ring.size() * 3);
    // All colours of a ring are computed before one is written, so the result does not depend on
    // the order within the ring. Each queued texel has a known neighbour, so n is at least 1 here;
    // two neighbours with red 200 and 100 give 150.
    for (size_t k = 0; k < ring.size(); ++k) {
      const size_t i = ring[k];
      const int x = static_cast<int>(i % width), y = static_cast<int>(i / width);
      int sum[3] = {0, 0, 0}, n = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
          const size_t j = static_cast<size_t>(ny) * width + nx;
          if (state[j] != 2) continue;
          for (int c = 0; c < 3; ++c) sum[c] += rgba[j * 4 + c];
          ++n;
        }
      for (int c = 0; c < 3; ++c) colours[k * 3 + c] = static_cast<uint8_t>(n ? sum[c] / n : 0);
    }
    next.clear();
    for (size_t k = 0; k < ring.size(); ++k) {
      const size_t i = ring[k];
      for (int c = 0; c < 3; ++c) rgba[i * 4 + c] = colours[k * 3 + c];
      state[i] = 2;
    }
    for (uint32_t i : ring) enqueueNeighbours(i, next);
    ring.swap(next);
  }
}

// The next smaller level of a mip chain: each texel the mean of the (up to) 2 x 2 texels above
// it, as glGenerateMipmap's box filter does.
void HalveInto(const uint8_t* src, int w, int h, std::vector<uint8_t>& out, int& ow, int& oh) {
  // An odd size rounds down: width 5 gives 2 texels, made from columns 0 to 3, and column 4 is
  // left out.
  ow = std::max(1, w / 2);
  oh = std::max(1, h / 2);
  out.resize(static_cast<size_t>(ow) * oh * 4);
  for (int y = 0; y < oh; ++y) {
    // The clamps matter for a side that is already 1: both indices become 0 and the row counts
    // twice, so the divisor stays 4.
    const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
    for (int x = 0; x < ow; ++x) {
      const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
      const uint8_t* a = src + (static_cast<size_t>(y0) * w + x0) * 4;
      const uint8_t* b = src + (static_cast<size_t>(y0) * w + x1) * 4;
      const uint8_t* c = src + (static_cast<size_t>(y1) * w + x0) * 4;
      const uint8_t* d = src + (static_cast<size_t>(y1) * w + x1) * 4;
      uint8_t* o = out.data() + (static_cast<size_t>(y) * ow + x) * 4;
      // Adding 2 rounds to nearest: a sum of 10 gives 12 / 4 = 3 rather than 2.
      for (int k = 0; k < 4; ++k) o[k] = static_cast<uint8_t>((a[k] + b[k] + c[k] + d[k] + 2) / 4);
    }
  }
}

// Uploads level 0 and, with `mipmaps`, the whole chain computed here on the CPU. Asking the
// driver to generate them instead draws every level through its blitter: on a software
// rasteriser that compiles shaders the first time and costs milliseconds per texture, in the
// frame the texture is first drawn.
// The largest texture this GL takes, at most the game's own limit.
uint32_t MaxSide() {
  GLint most = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most);
  return most > 0 ? std::min(kMaxImageSide, static_cast<uint32_t>(most)) : kMaxImageSide;
}

// Uploads level 0 and, with `mipmaps`, the whole chain computed here on the CPU. Asking the
// driver to generate them instead draws every level through its blitter: on a software
// rasteriser that compiles shaders the first time and costs milliseconds per texture, in the
// frame the texture is first drawn.
GLuint Upload(const uint8_t* rgba, int width, int height, bool mipmaps) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  int levels = 1;
  if (mipmaps) {
    // HalveInto must not write the buffer it reads, so two buffers take turns. A 5 x 3 image goes
    // to 2 x 1 and then 1 x 1, which makes levels 3.
    std::vector<uint8_t> above, below;
    const uint8_t* src = rgba;
    int w = width, h = height;
    while (w > 1 || h > 1) {
      int nw = 0, nh = 0;
      HalveInto(src, w, h, below, nw, nh);
      glTexImage2D(GL_TEXTURE_2D, levels, GL_RGBA8, nw, nh, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   below.data());
      ++levels;
      above.swap(below);
      src = above.data();
      w = nw;
      h = nh;
    }
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                  mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  return id;
}

}  // namespace

TextureCache::Entry TextureCache::Load(const std::string& assetPath) const {
  ++loads_;
  Entry e;
  const std::string file = Paths::ResolveAsset(assetPath);
  // The header first: the decoder would allocate whatever size it announces.
  std::string why;
  if (!CheckImageFile(file, MaxSide(), why)) {
    Log::Warning(Str("[render] texture ", Quote(assetPath), " cannot be loaded (", why, "); it draws as plain white"));
    e.failed = true;
    return e;
  }
  SDL_Surface* loaded = gl::LoadImage(file.c_str());
  if (!loaded) {
    Log::Warning(Str("[render] texture ", assetPath, " cannot be loaded (", gl::ImageError(),
                     "); it draws as plain white"));
    e.failed = true;
    return e;
  }
  SDL_Surface* rgbaSurface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgbaSurface || rgbaSurface->w <= 0 || rgbaSurface->h <= 0) {
    Log::Warning(Str("[render] texture ", assetPath, " cannot be converted (", SDL_GetError(),
                     "); it draws as plain white"));
    if (rgbaSurface) SDL_FreeSurface(rgbaSurface);
    e.failed = true;
    return e;
  }
  const int w = rgbaSurface->w, h = rgbaSurface->h;
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
  SDL_LockSurface(rgbaSurface);
  // Bottom row first: texture coordinates start at the bottom-left.
  for (int y = 0; y < h; ++y)
    std::memcpy(pixels.data() + static_cast<size_t>(h - 1 - y) * w * 4,
                static_cast<const uint8_t*>(rgbaSurface->pixels) +
                    static_cast<size_t>(y) * rgbaSurface->pitch,
                static_cast<size_t>(w) * 4);
  SDL_UnlockSurface(rgbaSurface);
  SDL_FreeSurface(rgbaSurface);
  BleedIntoTransparent(pixels, w, h);
  e.id = Upload(pixels.data(), w, h, true);
  e.width = w;
  e.height = h;
  return e;
}

GLuint TextureCache::Get(std::string_view assetPath) {
  if (assetPath.empty()) return White();
  if (IsRuntimeName(assetPath)) {
    // A name that is unset or holds id 0 falls back to white and never reaches the file loader.
    const auto named = named_.find(assetPath);
    return named != named_.end() && named->second ? named->second : White();
  }
  auto it = entries_.find(assetPath);
  if (it == entries_.end()) {
    // Only a miss pays for a std::string. Failures are stored as well, so a missing file is tried
    // and logged once.
    std::string key(assetPath);
    Entry e = Load(key);
    it = entries_.emplace(std::move(key), e).first;
  } else if (!it->second.id && !it->second.failed) {
    it->second = Load(it->first);  // dropped by Release: load again
  }
  return it->second.failed ? White() : it->second.id;
}

void TextureCache::SetNamed(std::string_view name, GLuint id) {
  const auto it = named_.find(name);
  if (it != named_.end())
    it->second = id;
  else
    named_.emplace(std::string(name), id);
}

void TextureCache::ForgetNamed(std::string_view name) {
  const auto it = named_.find(name);
  if (it != named_.end()) named_.erase(it);
}

GLuint TextureCache::White() {
  if (!white_) {
    const uint8_t texel[4] = {255, 255, 255, 255};
    white_ = Upload(texel, 1, 1, false);
  }
  return white_;
}

// Runtime names never enter entries_, so they give (0, 0) even while Get finds a texture for them.
Vec2 TextureCache::Size(std::string_view assetPath) const {
  auto it = entries_.find(assetPath);
  if (it == entries_.end() || !it->second.id) return Vec2(0.0f);
  return Vec2(static_cast<float>(it->second.width), static_cast<float>(it->second.height));
}

bool TextureCache::Known(std::string_view assetPath) const {
  if (assetPath.empty() || IsRuntimeName(assetPath)) return true;
  const auto it = entries_.find(assetPath);
  // A released entry has neither id nor failed set, so it counts as unknown until it loads again.
  return it != entries_.end() && (it->second.id || it->second.failed);
}

size_t TextureCache::LoadedCount() const {
  size_t n = 0;
  for (const auto& [path, e] : entries_) n += e.id != 0;
  return n;
}

void TextureCache::Release(bool deleteGl) {
  // Entries stay in the map with id 0, which is what makes Get reload them. Without deleteGl the
  // ids are just forgotten, as handles of a lost context must not be used in a new one.
  for (auto& [path, e] : entries_) {
    if (deleteGl && e.id) glDeleteTextures(1, &e.id);
    e.id = 0;
  }
  if (deleteGl && white_) glDeleteTextures(1, &white_);
  white_ = 0;
  named_.clear();  // owned by their makers, which drop them on a reset too
}

}  // namespace carvex::gl
