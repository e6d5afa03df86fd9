// texgen: draws the game's textures procedurally — the cut faces of the targets, the UI icons
// and bar art, and the skin icons — and writes them as PNG. The output depends only on this
// file, so re-running it reproduces the committed images byte for byte.
//
//   texgen <Assets/Project/Textures>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "stb_image_write.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// Channels run from 0 to 1. Colours handed to the drawing calls carry straight alpha; the pixels
// inside Canvas are premultiplied by it.
struct Rgba {
  float r, g, b, a;
};

// Takes 0xRRGGBB: 0xFF6B78 gives r = 255/255, g = 107/255 and b = 120/255. Bits above the low 24
// are ignored.
Rgba Hex(uint32_t rgb, float a = 1.0f) {
  return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, a};
}

// Linear in each channel, alpha included: t = 0 gives x and t = 1 gives y. t is not clamped, so a
// value just past 1 at a shape's soft edge overshoots slightly; Save clamps the final channels.
Rgba Mix(Rgba x, Rgba y, float t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
          x.a + (y.a - x.a) * t};
}

// A small deterministic generator (same sequence on every machine).
struct Lcg {
  uint32_t s;
  // The state wraps modulo 2^32 by unsigned arithmetic. The top 24 bits are used because a float
  // holds them exactly and the low bits of such a generator repeat quickly. The result is at least
  // 0 and below 1; a state of 0x80000000 gives 0.5.
  float Next() {
    s = s * 1664525u + 1013904223u;
    return static_cast<float>(s >> 8) / static_cast<float>(1u << 24);
  }
};

// Smooth value noise on a grid, for wood grain and cake crumbs.
float Noise(float x, float y, uint32_t seed) {
  // Gives each grid corner a fixed value from 0 to 1. Negative coordinates wrap to large unsigned
  // numbers, which keeps the multiplications well defined.
  auto h = [seed](int ix, int iy) {
    uint32_t n = static_cast<uint32_t>(ix) * 374761393u + static_cast<uint32_t>(iy) * 668265263u +
                 seed * 2246822519u;
    n = (n ^ (n >> 13)) * 1274126177u;
    return static_cast<float>((n ^ (n >> 16)) & 0xFFFF) / 65535.0f;
  };
  // floor, not a plain cast, so that -0.3 falls in cell -1 with fraction 0.7 instead of sharing
  // cell 0.
  int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  float fx = x - ix, fy = y - iy;
  // Eases the fraction so its slope is zero at the grid lines and no creases show there: 0.25
  // becomes 0.15625, while 0, 0.5 and 1 stay put.
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  float a = h(ix, iy), b = h(ix + 1, iy), c = h(ix, iy + 1), d = h(ix + 1, iy + 1);
  // Bilinear blend of the four corners, multiplied out: with both fractions at 1 the terms cancel
  // down to d, with both at 0 to a.
  return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}

// A pixel buffer that starts fully transparent and is painted in layers. Each Fill goes over what
// is already there, so the order of calls in a drawing function decides what ends up in front.
// Save converts the result and writes it out.
class Canvas {
 public:
  Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h, Rgba{0, 0, 0, 0}) {}
  int W() const { return w_; }
  int H() const { return h_; }

  // Paints colour `c` with coverage from a signed distance function (negative inside), in
  // pixel units; one pixel of anti-aliasing at the edge.
  void Fill(const std::function<float(float, float)>& sdf, const std::function<Rgba(float, float)>& color) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        // Sampled at the pixel's centre, so a shape's coordinates refer to pixel edges: 0 is the
        // left border and w_ the right one.
        float fx = x + 0.5f, fy = y + 0.5f;
        float d = sdf(fx, fy);
        // A distance of -0.5 or less covers the pixel fully, 0 covers half of it and 0.5 or more
        // none. This is only right for functions that change by about one per pixel; a flatter one
        // gives a blurrier edge.
        float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
        if (cover <= 0.0f) continue;
        Rgba c = color(fx, fy);
        Blend(x, y, c, cover);
      }
  }
  // Chosen when a plain colour is passed, since an Rgba cannot be called; it wraps the colour in a
  // constant function.
  void Fill(const std::function<float(float, float)>& sdf, Rgba c) {
    Fill(sdf, [c](float, float) { return c; });
  }

  void Save(const std::string& path) const {
    std::vector<uint8_t> bytes(static_cast<size_t>(w_) * h_ * 4);
    for (size_t i = 0; i < px_.size(); ++i) {
      const Rgba& p = px_[i];
      float a = p.a;
      // Stored straight (not premultiplied), as image files expect.
      auto ch = [a](float v) {
        // Undoes the premultiplication. An opaque red edge pixel with half coverage is held as r
        // 0.5, a 0.5 and is written as r 255, a 128. Untouched pixels have alpha 0 and skip the
        // division.
        float straight = a > 0 ? v / a : 0.0f;
        return static_cast<uint8_t>(std::lround(std::clamp(straight, 0.0f, 1.0f) * 255.0f));
      };
      bytes[i * 4 + 0] = ch(p.r);
      bytes[i * 4 + 1] = ch(p.g);
      bytes[i * 4 + 2] = ch(p.b);
      bytes[i * 4 + 3] = static_cast<uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255.0f));
    }
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The last argument is the row stride in bytes. A failed write ends the program with status 1,
    // so the images after it are not drawn.
    if (!stbi_write_png(path.c_str(), w_, h_, 4, bytes.data(), w_ * 4)) {
      std::fprintf(stderr, "texgen: cannot write %s\n", path.c_str());
      std::exit(1);
    }
  }

 private:
  // Colour alpha and edge coverage multiply: 0.9 alpha on a half-covered pixel paints at 0.45, and
  // the old contents keep the remaining 0.55. The caller keeps x and y inside the canvas; there is
  // no bounds check.
  void Blend(int x, int y, Rgba c, float cover) {
    Rgba& d = px_[static_cast<size_t>(y) * w_ + x];
    float a = c.a * cover;  // source over, premultiplied accumulation
    d.r = c.r * a + d.r * (1 - a);
    d.g = c.g * a + d.g * (1 - a);
    d.b = c.b * a + d.b * (1 - a);
    d.a = a + d.a * (1 - a);
  }

  int w_, h_;
  // Row by row from the top, premultiplied.
  std::vector<Rgba> px_;
};

// --- Signed distance shapes (pixel space, y down) ------------------------------------------------

auto Circle(float cx, float cy, float r) {
  return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}
// halfWidth lies on both sides of r, so the band is twice that wide.
auto Ring(float cx, float cy, float r, float halfWidth) {
  return [=](float x, float y) { return std::abs(std::hypot(x - cx, y - cy) - r) - halfWidth; };
}
// Measures against a box shrunk by radius and then grows the result by radius, which rounds the
// corners. radius must not exceed half the shorter side; when it equals it, as for the bars (15
// for a height of 30), hy is 0 and the ends are half circles.
auto RoundRect(float x0, float y0, float x1, float y1, float radius) {
  return [=](float x, float y) {
    float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    float hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
    float qx = std::abs(x - cx) - hx, qy = std::abs(y - cy) - hy;
    float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    // Outside the shrunken box only the first term counts, inside it only the second, which is
    // negative.
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
  };
}
// The outline is exact but the distance is an estimate, scaled by the shorter radius. Towards the
// ends of the long axis it grows by less than one per pixel, so the edge is softer there.
auto Ellipse(float cx, float cy, float rx, float ry) {
  return [=](float x, float y) {
    float k = std::hypot((x - cx) / rx, (y - cy) / ry);
    return (k - 1.0f) * std::min(rx, ry);
  };
}
// Convex or concave polygon (even-odd inside test, exact edge distance).
auto Polygon(std::vector<std::pair<float, float>> pts) {
  // The points are copied into the returned function, so the caller's list may go away.
  // Neighbouring points must differ, as an edge of zero length would divide by zero; the winding
  // direction does not matter.
  return [pts](float x, float y) {
    float best = 1e9f;
    bool inside = false;
    // j starts at the last point, which closes the outline without repeating the first one.
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
      auto [xi, yi] = pts[i];
      auto [xj, yj] = pts[j];
      float ex = xj - xi, ey = yj - yi, wx = x - xi, wy = y - yi;
      // Position of the nearest point along the edge, clamped so that beyond an end the distance
      // is to the corner.
      float t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
      best = std::min(best, std::hypot(wx - ex * t, wy - ey * t));
      // Flips for each edge crossed by a ray running from the point towards larger x. A horizontal
      // edge fails the first test, so the division by yj - yi is never by zero.
      if (((yi > y) != (yj > y)) && (x < (xj - xi) * (y - yi) / (yj - yi) + xi)) inside = !inside;
    }
    return inside ? -best : best;
  };
}
// A stroke with round ends that reach halfWidth past both points. The two points must differ, or
// the projection divides by zero.
auto Segment(float ax, float ay, float bx, float by, float halfWidth) {
  return [=](float x, float y) {
    float ex = bx - ax, ey = by - ay, wx = x - ax, wy = y - ay;
    float t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
    return std::hypot(wx - ex * t, wy - ey * t) - halfWidth;
  };
}
// Angles are in degrees from 0 to 360, and because y points down they run clockwise on the image:
// 0 right, 90 down, 180 left, 270 up. A start larger than the end wraps through 0, so 300 to 60 is
// an arc of 120 degrees facing right.
auto Arc(float cx, float cy, float r, float halfWidth, float fromDeg, float toDeg) {
  return [=](float x, float y) {
    float ang = std::atan2(y - cy, x - cx) * 180.0f / kPi;
    // atan2 gives -180 to 180; the negative half is moved up to match the arguments.
    if (ang < 0) ang += 360.0f;
    float ringD = std::abs(std::hypot(x - cx, y - cy) - r) - halfWidth;
    bool within = fromDeg <= toDeg ? (ang >= fromDeg && ang <= toDeg) : (ang >= fromDeg || ang <= toDeg);
    if (within) return ringD;
    // Outside the sweep the nearer end point counts, which gives the arc round caps.
    auto endD = [&](float deg) {
      float ex = cx + r * std::cos(deg * kPi / 180), ey = cy + r * std::sin(deg * kPi / 180);
      return std::hypot(x - ex, y - ey) - halfWidth;
    };
    return std::min(endD(fromDeg), endD(toDeg));
  };
}
// Far inside for any point, so each pixel gets full coverage.
auto Everywhere() {
  return [](float, float) { return -1000.0f; };
}

// --- Cut faces (square; the slicer maps the cut's extent onto the whole image) ------------------

void Watermelon(Canvas& c) {
  float s = c.W(), m = s / 2;
  // The largest disc comes first and smaller ones cover its middle, leaving rings. The radius m -
  // 1 keeps the soft edge inside the image.
  c.Fill(Circle(m, m, m - 1), Hex(0x2E8B3A));
  c.Fill(Circle(m, m, m * 0.90f), Hex(0xC9E7A7));
  c.Fill(Circle(m, m, m * 0.84f), [&](float x, float y) {
    float t = std::hypot(x - m, y - m) / (m * 0.84f);
    // Squaring t keeps the centre colour longer: halfway out the mix is only a quarter of the way
    // to the rim colour.
    return Mix(Hex(0xF2384A), Hex(0xFF6B78), t * t);
  });
  Lcg rng{7};
  for (int i = 0; i < 22; ++i) {
    // Two draws per seed, angle before radius; an extra or swapped draw moves the seeds that
    // follow. The radius stays between 0.35 and 0.70 of m, inside the flesh that ends at 0.84.
    float a = rng.Next() * 2 * kPi, r = (0.35f + 0.35f * rng.Next()) * m;
    float cx = m + std::cos(a) * r, cy = m + std::sin(a) * r;
    c.Fill(Ellipse(cx, cy, s * 0.012f, s * 0.022f), Hex(0x222222));
  }
}

void Orange(Canvas& c) {
  float s = c.W(), m = s / 2;
  c.Fill(Circle(m, m, m - 1), Hex(0xF28C1A));
  c.Fill(Circle(m, m, m * 0.91f), Hex(0xFFF1D6));
  c.Fill(Circle(m, m, m * 0.86f), Hex(0xFFA53A));
  for (int i = 0; i < 10; ++i) {
    float a = i * 2 * kPi / 10;
    c.Fill(Segment(m, m, m + std::cos(a) * m * 0.86f, m + std::sin(a) * m * 0.86f, s * 0.008f),
           Hex(0xFFE2B0));
  }
  // Painted last to cover the point where the ten spokes meet.
  c.Fill(Circle(m, m, s * 0.04f), Hex(0xFFF1D6));
}

void Apple(Canvas& c) {
  float s = c.W(), m = s / 2;
  c.Fill(Circle(m, m, m - 1), Hex(0xC8202C));
  c.Fill(Circle(m, m, m * 0.93f), Hex(0xFBF0CF));
  std::vector<std::pair<float, float>> star;
  for (int i = 0; i < 10; ++i) {
    // Ten points 36 degrees apart, alternating between the outer and inner radius, make a
    // five-pointed star. Subtracting a quarter turn puts the first tip at the top.
    float a = i * kPi / 5 - kPi / 2, r = (i % 2 ? 0.12f : 0.24f) * s;
    star.emplace_back(m + std::cos(a) * r, m + std::sin(a) * r);
  }
  c.Fill(Polygon(star), Hex(0xEBD9A6));
  for (int i = 0; i < 5; ++i) {
    // The same 72-degree steps as the star's tips, so each seed sits in one of its arms.
    float a = i * 2 * kPi / 5 - kPi / 2;
    c.Fill(Ellipse(m + std::cos(a) * s * 0.12f, m + std::sin(a) * s * 0.12f, s * 0.02f, s * 0.03f),
           Hex(0x4A2A14));
  }
}

void WoodRings(Canvas& c) {
  float s = c.W(), m = s / 2;
  c.Fill(Circle(m, m, m - 1), Hex(0x6B4423));
  c.Fill(Circle(m, m, m * 0.92f), [&](float x, float y) {
    float r = std::hypot(x - m, y - m) / s;
    // Shifts the radius by up to 0.02 of the width. With 14 waves per width that is at most 0.28
    // of a ring, enough to bend the rings without tearing them.
    float wobble = Noise(x / s * 6, y / s * 6, 3) * 0.02f;
    float ring = 0.5f + 0.5f * std::sin((r + wobble) * 2 * kPi * 14);
    // Squaring narrows the dark bands and widens the light ones.
    return Mix(Hex(0xE3B577), Hex(0xC98E4F), ring * ring);
  });
}

void Cake(Canvas& c) {
  float s = c.W();
  c.Fill(Everywhere(), [&](float x, float y) {
    // Position within one of five equal layers: below 0.78 is sponge, then cream, and jam above
    // 0.9. In a 256-pixel image the row at y = 40.5 gives 0.79, cream, and y = 50.5 gives 0.99,
    // jam.
    float band = std::fmod(y / s * 5.0f, 1.0f);
    bool cream = band > 0.78f;
    float crumb = Noise(x / s * 40, y / s * 40, 11) * 0.08f;
    Rgba sponge = Hex(0xF6D28B), creamC = Hex(0xFFF8F0), jam = Hex(0xE0485F);
    if (cream) return band > 0.9f ? jam : creamC;
    // crumb is at most 0.08, so the mix goes no further than 0.48 towards the darker sponge.
    return Mix(sponge, Hex(0xE9B96A), crumb * 6);
  });
}

void Foam(Canvas& c) {
  float s = c.W();
  c.Fill(Everywhere(), Hex(0xFFF3B8));
  Lcg rng{19};
  for (int i = 0; i < 90; ++i) {
    // Three draws per bubble in a fixed order: x, y, then a radius of 0.01 to 0.04 of the width.
    // Bubbles may overlap or run off the edge.
    float x = rng.Next() * s, y = rng.Next() * s, r = (0.01f + 0.03f * rng.Next()) * s;
    c.Fill(Circle(x, y, r), Hex(0xF2DE8C));
  }
}

void Glass(Canvas& c) {
  float s = c.W(), m = s / 2;
  c.Fill(Circle(m, m, m - 1), Hex(0x6FB98F, 0.95f));
  // Translucent over translucent: the middle ends up with alpha 0.85 + 0.95 * 0.15 = 0.9925, so
  // the inside is slightly more opaque than the rim.
  c.Fill(Circle(m, m, m * 0.86f), Hex(0xCFF3E0, 0.85f));
  c.Fill(Arc(m, m, m * 0.7f, s * 0.02f, 200, 250), Hex(0xFFFFFF, 0.9f));
}

void Metal(Canvas& c) {
  float s = c.W(), m = s / 2;
  c.Fill(Circle(m, m, m - 1), Hex(0x9AA3AD));
  c.Fill(Circle(m, m, m * 0.93f), [&](float x, float y) {
    // Two noise cells across but eighty down stretch the grain into long horizontal streaks.
    float brushed = Noise(x / s * 2, y / s * 80, 5);
    return Mix(Hex(0xD4DAE0), Hex(0xB8C0C8), brushed);
  });
}

void Cardboard(Canvas& c) {
  float s = c.W();
  c.Fill(Everywhere(), Hex(0xC89B62));
  for (int i = 0; i < 12; ++i) {
    float y0 = (i + 0.5f) * s / 12;
    c.Fill([=](float x, float y) {
      // Measures straight up and down to the wave, not the shortest way, so the line looks a
      // little thinner where it slopes.
      return std::abs(y - (y0 + std::sin(x / s * 2 * kPi * 6) * s * 0.02f)) - s * 0.012f;
    }, Hex(0xA87B45));
  }
}

void Bread(Canvas& c) {
  float s = c.W(), m = s / 2;
  c.Fill(RoundRect(2, 2, s - 2, s - 2, s * 0.25f), Hex(0xA8612A));
  c.Fill(RoundRect(s * 0.07f, s * 0.07f, s * 0.93f, s * 0.93f, s * 0.2f), [&](float x, float y) {
    return Mix(Hex(0xFBE7C1), Hex(0xEFD29B), Noise(x / s * 30, y / s * 30, 23));
  });
  (void)m;
}

// --- UI icons (white-on-transparent where tinted by the UI, coloured where they are art) --------

void Coin(Canvas& c) {
  float s = c.W(), m = s / 2;
  c.Fill(Circle(m, m, m - 2), Hex(0xE9A100));
  c.Fill(Circle(m, m, m * 0.82f), Hex(0xFFC928));
  c.Fill(Ring(m, m, m * 0.70f, s * 0.02f), Hex(0xFFE27A));
  std::vector<std::pair<float, float>> star;
  for (int i = 0; i < 10; ++i) {
    float a = i * kPi / 5 - kPi / 2, r = (i % 2 ? 0.13f : 0.3f) * s;
    star.emplace_back(m + std::cos(a) * r, m + std::sin(a) * r);
  }
  c.Fill(Polygon(star), Hex(0xFFF4C2));
}

void Gear(Canvas& c) {
  float s = c.W(), m = s / 2;
  std::vector<std::pair<float, float>> teeth;
  for (int i = 0; i < 48; ++i) {
    float a = i * 2 * kPi / 48;
    // Points go in groups of three, alternately far out and close in: 48 points make 16 groups,
    // which is eight teeth.
    bool tooth = (i / 3) % 2 == 0;
    float r = (tooth ? 0.46f : 0.36f) * s;
    teeth.emplace_back(m + std::cos(a) * r, m + std::sin(a) * r);
  }
  auto outer = Polygon(teeth);
  auto hole = Circle(m, m, s * 0.15f);
  // The larger of a shape and a negated shape is the first with the second cut out, so the middle
  // stays transparent.
  c.Fill([=](float x, float y) { return std::max(outer(x, y), -hole(x, y)); }, Hex(0xFFFFFF));
}

void Shop(Canvas& c) {
  float s = c.W();
  c.Fill(RoundRect(s * 0.15f, s * 0.38f, s * 0.85f, s * 0.88f, s * 0.06f), Hex(0xFFFFFF));
  // From 180 to 360 the arc passes through the top, making a handle whose ends rest on the bag's
  // upper edge.
  c.Fill(Arc(s * 0.5f, s * 0.38f, s * 0.17f, s * 0.045f, 180, 360), Hex(0xFFFFFF));
}

void Restart(Canvas& c) {
  float s = c.W(), m = s / 2;
  // Runs from 330 through 0, 90 and 180 to 270, which leaves a 60-degree gap at the upper right.
  // The arrowhead below sits at the 270 end, the top, and points into that gap.
  c.Fill(Arc(m, m, s * 0.3f, s * 0.07f, 330, 270), Hex(0xFFFFFF));
  c.Fill(Polygon({{m + s * 0.02f, s * 0.04f}, {m + s * 0.2f, s * 0.2f}, {m + s * 0.02f, s * 0.36f}}),
         Hex(0xFFFFFF));
}

void Play(Canvas& c) {
  float s = c.W();
  c.Fill(Polygon({{s * 0.3f, s * 0.18f}, {s * 0.82f, s * 0.5f}, {s * 0.3f, s * 0.82f}}), Hex(0xFFFFFF));
}

void Lock(Canvas& c) {
  float s = c.W();
  c.Fill(Arc(s * 0.5f, s * 0.45f, s * 0.18f, s * 0.06f, 180, 360), Hex(0xFFFFFF));
  c.Fill(RoundRect(s * 0.22f, s * 0.45f, s * 0.78f, s * 0.9f, s * 0.08f), Hex(0xFFFFFF));
  // Painted grey over the body, not cut out, so it stays opaque.
  c.Fill(Circle(s * 0.5f, s * 0.64f, s * 0.06f), Hex(0x8A8A8A));
}

void Video(Canvas& c) {
  float s = c.W();
  c.Fill(RoundRect(s * 0.08f, s * 0.25f, s * 0.68f, s * 0.75f, s * 0.08f), Hex(0xFFFFFF));
  c.Fill(Polygon({{s * 0.7f, s * 0.5f}, {s * 0.94f, s * 0.28f}, {s * 0.94f, s * 0.72f}}), Hex(0xFFFFFF));
}

void Close(Canvas& c) {
  float s = c.W();
  c.Fill(Segment(s * 0.25f, s * 0.25f, s * 0.75f, s * 0.75f, s * 0.07f), Hex(0xFFFFFF));
  c.Fill(Segment(s * 0.75f, s * 0.25f, s * 0.25f, s * 0.75f, s * 0.07f), Hex(0xFFFFFF));
}

void Vibrate(Canvas& c) {
  float s = c.W();
  c.Fill(RoundRect(s * 0.34f, s * 0.15f, s * 0.66f, s * 0.85f, s * 0.06f), Hex(0xFFFFFF));
  c.Fill(Segment(s * 0.2f, s * 0.35f, s * 0.2f, s * 0.65f, s * 0.035f), Hex(0xFFFFFF));
  c.Fill(Segment(s * 0.8f, s * 0.35f, s * 0.8f, s * 0.65f, s * 0.035f), Hex(0xFFFFFF));
}

void Sound(Canvas& c) {
  float s = c.W();
  c.Fill(Polygon({{s * 0.12f, s * 0.38f}, {s * 0.3f, s * 0.38f}, {s * 0.52f, s * 0.18f},
                  {s * 0.52f, s * 0.82f}, {s * 0.3f, s * 0.62f}, {s * 0.12f, s * 0.62f}}),
         Hex(0xFFFFFF));
  c.Fill(Arc(s * 0.52f, s * 0.5f, s * 0.16f, s * 0.04f, 300, 60), Hex(0xFFFFFF));
  // Shares its centre with the smaller arc; both wrap through 0 to face right, away from the
  // speaker.
  c.Fill(Arc(s * 0.52f, s * 0.5f, s * 0.3f, s * 0.04f, 305, 55), Hex(0xFFFFFF));
}

void Star(Canvas& c) {
  float s = c.W(), m = s / 2;
  std::vector<std::pair<float, float>> star;
  for (int i = 0; i < 10; ++i) {
    float a = i * kPi / 5 - kPi / 2, r = (i % 2 ? 0.2f : 0.46f) * s;
    // The star reaches 0.46 of the width above its centre but only about 0.37 below, so it is
    // moved down a little to look centred.
    star.emplace_back(m + std::cos(a) * r, m + s * 0.03f + std::sin(a) * r);
  }
  c.Fill(Polygon(star), Hex(0xFFD23F));
}

void Badge(Canvas& c) {
  float s = c.W(), m = s / 2;
  c.Fill(Circle(m, m, m - 2), Hex(0xFF7A59));
  c.Fill(Ring(m, m, m * 0.8f, s * 0.025f), Hex(0xFFFFFF, 0.8f));
}

void BarBack(Canvas& c) {
  float w = c.W(), h = c.H();
  c.Fill(RoundRect(1, 1, w - 1, h - 1, h / 2 - 1), Hex(0x000000, 0.28f));
}

void BarFill(Canvas& c) {
  float w = c.W(), h = c.H();
  // Same outline as BarBack, so the two line up when drawn at the same size; only the colour
  // changes, from top to bottom.
  c.Fill(RoundRect(1, 1, w - 1, h - 1, h / 2 - 1), [&](float, float y) {
    return Mix(Hex(0xFFE066), Hex(0xFF9F1C), y / h);
  });
}

void Panel(Canvas& c) {
  float s = c.W();
  c.Fill(RoundRect(1, 1, s - 1, s - 1, s * 0.18f), Hex(0xFFFFFF));
}

// The loading page's backdrop: a sky over a pink haze and a cream hill, square so that a cover
// image shows it whole across a portrait screen's height and a landscape screen's width. The
// hill's top sits a little below the middle, where the page's texts and bar stand in both.
void LoadingBackdrop(Canvas& c) {
  float s = c.W();
  // The sky reaches its lighter colour at half height and keeps it from there down.
  c.Fill(Everywhere(), [&](float, float y) { return Mix(Hex(0x6EC1FF), Hex(0xB9E5FF), std::min(y / (0.5f * s), 1.0f)); });
  // A soft light behind the badge, fading smoothly to nothing at its rim.
  const float gx = 0.5f * s, gy = 0.37f * s, gr = 0.4f * s;
  c.Fill(Circle(gx, gy, gr), [&](float x, float y) {
    float t = std::clamp(1.0f - std::hypot(x - gx, y - gy) / gr, 0.0f, 1.0f);
    // Squaring makes the light level off at the rim, where it is 0, so no edge shows; halfway out
    // the alpha is 0.105.
    return Hex(0xFFFFFF, 0.42f * t * t);
  });
  // The centre is written as top plus vertical radius: the haze peaks at 0.49 of the height and
  // the hill at 0.53. Both are wider than the image, so their sides never show.
  c.Fill(Ellipse(0.5f * s, 0.49f * s + 0.36f * s, 1.1f * s, 0.36f * s), Hex(0xFFE2F0));
  c.Fill(Ellipse(0.5f * s, 0.53f * s + 0.32f * s, 1.0f * s, 0.32f * s), Hex(0xFFF6EC));
}

// --- Skin icons: a knife silhouette per skin, blade pointing up-right ----------------------------

struct SkinLook {
  const char* name;
  uint32_t blade, edge, handle;
  // Fractions of the icon's size. bladeWidth is scaled by 1.4 and then used on both sides of the
  // axis, so it is nearer a half width.
  float bladeWidth, bladeLength;
  int style;  // 0 straight, 1 cleaver, 2 curved, 3 glow
};

void SkinIcon(Canvas& c, const SkinLook& k) {
  float s = c.W();
  // Work in a frame rotated 45 degrees: u along the knife (handle at the bottom-left).
  const float ca = std::cos(kPi / 4), sa = std::sin(kPi / 4);
  auto toUV = [=](float x, float y) {
    // Up-right becomes positive u: an offset of (10, -10) gives u = 14.1 and v = 0. Positive v is
    // towards the lower right.
    float dx = x - s * 0.5f, dy = y - s * 0.5f;
    return std::pair<float, float>{dx * ca - dy * sa, dx * sa + dy * ca};
  };
  // Lets the ordinary shapes be given in knife coordinates. A rotation keeps distances, so the
  // edges stay as sharp as unrotated ones.
  auto inKnifeFrame = [&](auto sdf) {
    return [=](float x, float y) {
      auto [u, v] = toUV(x, y);
      return sdf(u, v);
    };
  };
  // For a width of 0.07 and a length of 0.46 on 128 pixels, L is 58.9 and W 12.5.
  float L = k.bladeLength * s, W = k.bladeWidth * s * 1.4f;
  float u0 = -s * 0.08f;  // blade root
  // The glow goes first so that the blade is painted over it.
  if (k.style == 3) {
    c.Fill(inKnifeFrame(RoundRect(u0, -W * 1.2f, u0 + L, W * 1.2f, W * 1.2f)), Hex(k.blade, 0.35f));
  }
  std::vector<std::pair<float, float>> blade;
  if (k.style == 1) {
    blade = {{u0, -W}, {u0 + L, -W}, {u0 + L, W * 0.9f}, {u0, W * 0.9f}};
  } else if (k.style == 2) {
    blade = {{u0, -W * 0.7f}, {u0 + L * 0.7f, -W}, {u0 + L, -W * 0.2f}, {u0 + L * 0.8f, W * 0.4f},
             {u0, W * 0.7f}};
  } else {
    // Styles 0 and 3 share this outline.
    blade = {{u0, -W}, {u0 + L * 0.75f, -W}, {u0 + L, W * 0.2f}, {u0, W}};
  }
  c.Fill(inKnifeFrame(Polygon(blade)), Hex(k.blade));
  c.Fill(inKnifeFrame(Polygon({{u0, -W}, {u0 + L * 0.75f, -W}, {u0 + L * 0.9f, -W * 0.4f},
                               {u0, -W * 0.55f}})),
         Hex(k.edge));
  // Painted over the blade's root to hide its square end; the handle that follows overlaps it by
  // 0.01 of the size, so no gap shows.
  c.Fill(inKnifeFrame(RoundRect(u0 - s * 0.05f, -W * 1.25f, u0 + s * 0.02f, W * 1.25f, s * 0.02f)),
         Hex(0x555A60));
  c.Fill(inKnifeFrame(RoundRect(u0 - s * 0.36f, -W * 0.75f, u0 - s * 0.04f, W * 0.75f, W * 0.6f)),
         Hex(k.handle));
}

// A kitchen knife, white, pointing up and to the right: the HUD's knife badge.
void KnifeIcon(Canvas& c) {
  float s = c.W();
  auto blade = Polygon({{s * 0.40f, s * 0.62f}, {s * 0.86f, s * 0.10f}, {s * 0.90f, s * 0.14f}, {s * 0.55f, s * 0.74f}});
  auto guard = Segment(s * 0.33f, s * 0.56f, s * 0.58f, s * 0.80f, s * 0.045f);
  auto handle = Segment(s * 0.16f, s * 0.88f, s * 0.40f, s * 0.66f, s * 0.075f);
  // The smallest distance joins the three parts into one shape. Filled one by one, their soft
  // edges would leave faint seams where they meet.
  c.Fill([=](float x, float y) { return std::min({blade(x, y), guard(x, y), handle(x, y)}); }, Hex(0xFFFFFF));
}
// The game's icon: a sky-blue tile with a white knife cutting through a red apple, its cut face
// showing. Drawn at any size; the desktop entry and the window use 48 to 256 pixels.
void AppIcon(Canvas& c) {
  const float s = static_cast<float>(c.W());
  c.Fill(RoundRect(s * 0.04f, s * 0.04f, s * 0.96f, s * 0.96f, s * 0.2f), [s](float, float y) {
    // Red and green rise towards the bottom while blue stays at 0.98, so the tile fades from sky
    // blue to a paler tone.
    const float t = std::clamp(y / s, 0.0f, 1.0f);
    return Rgba{0.38f + 0.42f * t, 0.72f + 0.2f * t, 0.98f, 1.0f};
  });
  c.Fill(Circle(s * 0.42f, s * 0.60f, s * 0.25f), Hex(0xE84A4A));
  c.Fill(Ellipse(s * 0.47f, s * 0.60f, s * 0.10f, s * 0.22f), Hex(0xFFF4E0));
  c.Fill(Segment(s * 0.42f, s * 0.35f, s * 0.46f, s * 0.28f, s * 0.025f), Hex(0x2E8B3A));
  auto blade = Polygon({{s * 0.50f, s * 0.50f}, {s * 0.84f, s * 0.14f}, {s * 0.88f, s * 0.18f}, {s * 0.60f, s * 0.58f}});
  auto handle = Segment(s * 0.30f, s * 0.80f, s * 0.50f, s * 0.58f, s * 0.06f);
  // The blade goes over the apple and the handle over the blade's lower end; swapping them would
  // show the blade on top of the grip.
  c.Fill(blade, Hex(0xF4F7FA));
  c.Fill(handle, Hex(0x2F2F35));
}

// A pointing hand for the tap hint: white with a dark outline, so it reads on the sky and on wood.
void Hand(Canvas& c) {
  float s = c.W();
  auto finger = Segment(s * 0.44f, s * 0.14f, s * 0.44f, s * 0.52f, s * 0.085f);
  auto palm = RoundRect(s * 0.30f, s * 0.44f, s * 0.80f, s * 0.90f, s * 0.14f);
  auto knuckles = [=](float x, float y) {
    float d = 1e9f;
    for (int i = 0; i < 3; ++i) d = std::min(d, Segment(s * (0.56f + 0.10f * i), s * 0.42f, s * (0.56f + 0.10f * i), s * 0.56f, s * 0.07f)(x, y));
    return d;
  };
  auto thumb = Segment(s * 0.22f, s * 0.52f, s * 0.36f, s * 0.68f, s * 0.075f);
  auto shape = [=](float x, float y) { return std::min({finger(x, y), palm(x, y), knuckles(x, y), thumb(x, y)}); };
  // Subtracting from the distance grows the shape evenly, by about 4.5 pixels at 128. The white
  // hand drawn next leaves just that rim, and since the parts were joined first no dark lines
  // cross the hand.
  c.Fill([=](float x, float y) { return shape(x, y) - s * 0.035f; }, Hex(0x2B2440));
  c.Fill(shape, Hex(0xFFFFFF));
}
// A soft ring that spreads under the hint's finger.
void TapRing(Canvas& c) {
  float s = c.W(), m = s / 2;
  c.Fill(Ring(m, m, m * 0.78f, s * 0.06f), Hex(0xFFFFFF, 0.9f));
  // Reaches slightly under the ring, whose inner edge is at 0.66 of m, so no gap appears between
  // them.
  c.Fill(Circle(m, m, m * 0.70f), Hex(0xFFFFFF, 0.25f));
}

// --- Finish-table blocks: a face of a crate, its score written on it ---------------------------

// "+1" in chunky strokes centred at (cx, cy), `h` tall.
float PlusOne(float x, float y, float cx, float cy, float h) {
  // Half the stroke's thickness. The round ends add it to the 1's height, which therefore reaches
  // 0.58h above and below cy.
  float w = h * 0.13f;
  float px = cx - h * 0.34f;
  float plus = std::min(Segment(px - h * 0.22f, cy, px + h * 0.22f, cy, w)(x, y),
                        Segment(px, cy - h * 0.22f, px, cy + h * 0.22f, w)(x, y));
  float ox = cx + h * 0.26f;
  float one = std::min({Segment(ox, cy - h * 0.45f, ox, cy + h * 0.45f, w)(x, y),
                        Segment(ox, cy - h * 0.45f, ox - h * 0.20f, cy - h * 0.28f, w)(x, y),
                        Segment(ox - h * 0.20f, cy + h * 0.45f, ox + h * 0.20f, cy + h * 0.45f, w)(x, y)});
  // Returned as a distance, not painted, so Block can fill it twice: once grown for the outline,
  // once as it is.
  return std::min(plus, one);
}
void Block(Canvas& c, uint32_t face, uint32_t rim, uint32_t ink) {
  float w = c.W(), h = c.H();
  c.Fill(Everywhere(), Hex(rim));
  // The rim follows the shorter side: a 256 by 128 block gets 10.24 pixels on each edge.
  float b = std::min(w, h) * 0.08f;
  c.Fill(RoundRect(b, b, w - b, h - b, b * 0.8f), Hex(face));
  // A coin on the left, the score on the right.
  float ch = h - 4 * b;
  float coinR = ch * 0.28f, cx = w * 0.25f, cy = h * 0.5f;
  c.Fill(Circle(cx, cy, coinR), Hex(0xE09A1A));
  c.Fill(Circle(cx, cy, coinR * 0.80f), Hex(0xFFC83D));
  c.Fill(Ring(cx, cy, coinR * 0.58f, coinR * 0.07f), Hex(0xFFE27A));
  auto score = [=](float x, float y) { return PlusOne(x, y, w * 0.66f, h * 0.5f, ch * 0.62f); };
  // The grown copy in ink must come before the white one, which would otherwise be hidden under
  // it.
  c.Fill([=](float x, float y) { return score(x, y) - b * 0.45f; }, Hex(ink));
  c.Fill(score, Hex(0xFFFFFF));
}
// The table in main takes plain function pointers with a Canvas only, so the colours are fixed in
// these small wrappers.
void Block0(Canvas& c) { Block(c, 0xFF8A65, 0xE0603E, 0x8C2F1A); }
void Block1(Canvas& c) { Block(c, 0x7ED6A8, 0x45B07C, 0x1E6B47); }

}  // namespace

// Returns 2 for bad arguments before anything is written; a file that cannot be written ends the
// run with 1 from inside Save.
int main(int argc, char** argv) {
  // `texgen --app-icon SIZE FILE`: the app icon alone at any size (the browser page's icons).
  if (argc == 4 && std::string(argv[1]) == "--app-icon") {
    const int size = std::atoi(argv[2]);
    // Text that is not a number reads as 0 and is turned away here too.
    if (size < 16 || size > 1024) {
      std::fprintf(stderr, "texgen: icon size %s is not between 16 and 1024\n", argv[2]);
      return 2;
    }
    Canvas c(size, size);
    AppIcon(c);
    c.Save(argv[3]);
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: texgen <Assets/Project/Textures> | texgen --app-icon SIZE FILE\n");
    return 2;
  }
  std::string out = argv[1];
  // Each picture gets its own transparent canvas, so the order of the calls below does not affect
  // the images.
  auto make = [&](const std::string& rel, int w, int h, void (*draw)(Canvas&)) {
    Canvas c(w, h);
    draw(c);
    c.Save(out + "/" + rel);
  };
  make("Slices/Watermelon.png", 256, 256, Watermelon);
  make("Slices/Orange.png", 256, 256, Orange);
  make("Slices/Apple.png", 256, 256, Apple);
  make("Slices/WoodRings.png", 256, 256, WoodRings);
  make("Slices/Cake.png", 256, 256, Cake);
  make("Slices/Foam.png", 256, 256, Foam);
  make("Slices/Glass.png", 256, 256, Glass);
  make("Slices/Metal.png", 256, 256, Metal);
  make("Slices/Cardboard.png", 256, 256, Cardboard);
  make("Slices/Bread.png", 256, 256, Bread);

  make("UI/Coin.png", 128, 128, Coin);
  make("UI/Gear.png", 128, 128, Gear);
  make("UI/Shop.png", 128, 128, Shop);
  make("UI/Restart.png", 128, 128, Restart);
  make("UI/Play.png", 128, 128, Play);
  make("UI/Lock.png", 128, 128, Lock);
  make("UI/Video.png", 128, 128, Video);
  make("UI/Close.png", 128, 128, Close);
  make("UI/Vibrate.png", 128, 128, Vibrate);
  make("UI/Sound.png", 128, 128, Sound);
  make("UI/Star.png", 128, 128, Star);
  make("UI/Badge.png", 128, 128, Badge);
  make("UI/Panel.png", 128, 128, Panel);
  make("UI/BarBack.png", 256, 32, BarBack);
  make("UI/BarFill.png", 256, 32, BarFill);
  make("UI/Knife.png", 128, 128, KnifeIcon);
  make("UI/Hand.png", 128, 128, Hand);
  make("UI/TapRing.png", 128, 128, TapRing);
  make("UI/LoadingBackdrop.png", 768, 768, LoadingBackdrop);
  make("Blocks/Block0.png", 256, 256, Block0);
  make("Blocks/Block1.png", 256, 128, Block1);
  for (int size : {48, 64, 128, 256})
    make("AppIcon/carvex-" + std::to_string(size) + ".png", size, size, AppIcon);

  // The name is also the file name under SkinTextures, so renaming an entry writes a new file and
  // leaves the old one in place.
  const SkinLook skins[] = {
      {"KitchenKnife", 0xD9DEE3, 0xF4F7FA, 0x2F2F35, 0.07f, 0.46f, 0},
      {"Cleaver", 0xB9C1C9, 0xE8ECF0, 0x6B3E1E, 0.13f, 0.40f, 1},
      {"Dagger", 0xC7CED6, 0xFFFFFF, 0x7A1F2B, 0.06f, 0.42f, 0},
      {"Katana", 0xE6EBF0, 0xFFFFFF, 0x1D2A4A, 0.045f, 0.56f, 2},
      {"Machete", 0xA7B0B8, 0xDDE3E8, 0x3B5D2E, 0.09f, 0.52f, 2},
      {"ButterflyKnife", 0xCCD3DA, 0xF7F9FB, 0x7C5CFF, 0.055f, 0.40f, 0},
      {"CandyKnife", 0xFF8FC7, 0xFFE1F0, 0x55D6BE, 0.08f, 0.44f, 0},
      {"GoldenKnife", 0xF2C230, 0xFFE58A, 0x8A5A00, 0.075f, 0.48f, 0},
      {"LaserBlade", 0x3DF2FF, 0xE6FFFF, 0x30343A, 0.05f, 0.56f, 3},
  };
  for (const auto& k : skins) {
    Canvas c(128, 128);
    SkinIcon(c, k);
    c.Save(out + "/SkinTextures/" + k.name + ".png");
  }
  return 0;
}
