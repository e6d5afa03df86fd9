/*
 * Converts field values between JSON and C++ types. Each codec's Read checks the JSON kind, then
 * size or range, and reports a mismatch through the ReadContext with DescribeJson's short account
 * of what was found; it assigns `out` only on success, so a failed read leaves the old value.
 * Vectors, quaternions and colour arrays share ReadFloats and WriteFloats, and go through a local
 * array to keep that rule. The writers choose forms that the matching Read accepts for finite
 * values and that restore the same floats.
 */
#include "engine/serial/value_codec.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/quote.h"

namespace carvex {

std::string DescribeJson(const Json& value) {
  // Arrays and objects are not printed whole: they can be huge or nested deep.
  if (value.is_array()) return "array of " + std::to_string(value.size());
  // Names at most three keys: an object with keys a to e gives object {"a", "b", "c", ...}, and an
  // empty one gives object {}.
  if (value.is_object()) {
    std::string out = "object {";
    size_t shown = 0;
    for (auto it = value.begin(); it != value.end() && shown < 3; ++it, ++shown)
      out += (shown ? ", \"" : "\"") + Quote(it.key(), 24) + "\"";
    if (value.size() > shown) out += shown ? ", ..." : "...";
    return out + "}";
  }
  // The replace handler matters because dump throws on invalid UTF-8 by default, and this runs
  // while an error is already being reported.
  std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  return std::string(value.type_name()) + " " + Quote(text, 40);
}

// Widening 0.1f directly to double would print 0.10000000149011612. Going through the shortest
// text "0.1" gives the double 0.1, which prints as 0.1 and narrows back to the same float.
Json FloatToJson(float value) {
  if (!std::isfinite(value)) return nullptr;  // JSON has no NaN or infinity
  // The shortest form of a float takes far fewer than 32 characters, which leaves room for the
  // terminator that strtod needs.
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  if (ec != std::errc()) return static_cast<double>(value);
  *end = '\0';
  // The shortest text of the float, read back as a double, prints as that same text.
  return std::strtod(buf, nullptr);
}

bool ValueCodec<bool>::Read(const Json& j, bool& out, ReadContext& ctx) {
  if (!j.is_boolean()) return ctx.Fail("expected true or false, got " + DescribeJson(j));
  out = j.get<bool>();
  return true;
}

// Bounds are inclusive, and `out` is set only when all checks pass. With bounds 0 and 255, 255 is
// accepted and 300 is refused.
bool ReadWholeNumber(const Json& j, long double lo, long double hi, long double& out,
                     const std::string& typeName, ReadContext& ctx) {
  if (!j.is_number()) return ctx.Fail("expected an integer, got " + DescribeJson(j));
  // Each stored kind is fetched as its own type, because taking a 64-bit integer through double
  // would lose digits above 2^53.
  long double v = j.is_number_float()      ? static_cast<long double>(j.get<double>())
                  : j.is_number_unsigned() ? static_cast<long double>(j.get<std::uint64_t>())
                                           : static_cast<long double>(j.get<std::int64_t>());
  // The value decides, not the spelling: 3.0 and 1e3 are accepted as 3 and 1000, while 3.5 is
  // refused.
  if (std::trunc(v) != v) return ctx.Fail("expected an integer, got " + DescribeJson(j));
  if (v < lo || v > hi) return ctx.Fail(DescribeJson(j) + " is out of range for " + typeName);
  out = v;
  return true;
}

bool ValueCodec<float>::Read(const Json& j, float& out, ReadContext& ctx) {
  if (!j.is_number()) return ctx.Fail("expected a number, got " + DescribeJson(j));
  double v = j.get<double>();
  // Checked before the cast, since converting a double outside float's range is undefined. 1e39 is
  // refused; values too small for a float pass.
  if (std::fabs(v) > std::numeric_limits<float>::max())
    return ctx.Fail(DescribeJson(j) + " is out of range for float");
  out = static_cast<float>(v);
  return true;
}

bool ValueCodec<double>::Read(const Json& j, double& out, ReadContext& ctx) {
  if (!j.is_number()) return ctx.Fail("expected a number, got " + DescribeJson(j));
  out = j.get<double>();
  return true;
}

bool ValueCodec<std::string>::Read(const Json& j, std::string& out, ReadContext& ctx) {
  if (!j.is_string()) return ctx.Fail("expected a string, got " + DescribeJson(j));
  out = j.get<std::string>();
  return true;
}

// `out` needs room for `max` floats. On failure it may already hold the elements before the bad
// one, and `count` is left alone, so callers pass scratch storage.
bool ReadFloats(const Json& j, float* out, size_t min, size_t max, size_t& count,
                ReadContext& ctx) {
  const std::string want = min == max ? std::to_string(min) : Str(min, " to ", max);
  if (!j.is_array() || j.size() < min || j.size() > max)
    return ctx.Fail("expected an array of " + want + " numbers, got " + DescribeJson(j));
  for (size_t i = 0; i < j.size(); ++i) {
    // Puts the element's index into the context, so a bad number is reported at its own place in
    // the array.
    ReadContext::Scope at(ctx, i);
    if (!ValueCodec<float>::Read(j[i], out[i], ctx)) return false;
  }
  count = j.size();
  return true;
}

Json WriteFloats(const float* v, size_t n) {
  // Made an array explicitly, so that zero floats give [] and not null.
  Json out = Json::array();
  for (size_t i = 0; i < n; ++i) out.push_back(FloatToJson(v[i]));
  return out;
}

bool ValueCodec<Vec2>::Read(const Json& j, Vec2& out, ReadContext& ctx) {
  float v[2];
  size_t n = 0;
  if (!ReadFloats(j, v, 2, 2, n, ctx)) return false;
  out = Vec2(v[0], v[1]);
  return true;
}

bool ValueCodec<Vec3>::Read(const Json& j, Vec3& out, ReadContext& ctx) {
  float v[3];
  size_t n = 0;
  if (!ReadFloats(j, v, 3, 3, n, ctx)) return false;
  out = Vec3(v[0], v[1], v[2]);
  return true;
}

bool ValueCodec<Vec4>::Read(const Json& j, Vec4& out, ReadContext& ctx) {
  float v[4];
  size_t n = 0;
  if (!ReadFloats(j, v, 4, 4, n, ctx)) return false;
  out = Vec4(v[0], v[1], v[2], v[3]);
  return true;
}

bool ValueCodec<Quat>::Read(const Json& j, Quat& out, ReadContext& ctx) {
  float v[4];
  size_t n = 0;
  // The length is checked ahead of ReadFloats so that the message can explain both accepted forms.
  if (!j.is_array() || (j.size() != 3 && j.size() != 4))
    return ctx.Fail("expected [x, y, z] Euler degrees or an [x, y, z, w] quaternion, got " +
                    DescribeJson(j));
  if (!ReadFloats(j, v, 3, 4, n, ctx)) return false;
  if (n == 3) {
    out = Euler(v[0], v[1], v[2]);
    return true;
  }
  Quat q(v[3], v[0], v[1], v[2]);  // glm takes w first
  float len2 = glm::dot(q, q);
  // Normalizing a zero quaternion would divide by zero. The limit applies to the squared length,
  // so it refuses lengths below about 1e-6; [0, 0, 0, 2] has 4 here and becomes [0, 0, 0, 1].
  if (len2 < 1e-12f) return ctx.Fail("a rotation quaternion cannot be zero");
  // Leave unit quaternions bit-exact, so that written rotations read back unchanged.
  out = std::fabs(len2 - 1.0f) > 1e-6f ? glm::normalize(q) : q;
  return true;
}

// Writes four numbers in x, y, z, w order, never Euler angles, so Read takes its quaternion branch
// and no angle conversion alters the value.
Json ValueCodec<Quat>::Write(const Quat& q, WriteContext&) {
  const float v[4] = {q.x, q.y, q.z, q.w};
  return WriteFloats(v, 4);
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A colour component as a byte when it is exactly a whole number of 255ths.
bool ExactByte(float c, int& byte) {
  // 0.2f scales to 51, and 51/255 gives 0.2f again, so it is exact. 0.5f scales to 127.5 and
  // rounds to 128, but 128/255 is not 0.5f, so it is not. Components below 0 or above 1 do not
  // pass either.
  float scaled = c * 255.0f;
  byte = static_cast<int>(std::lround(scaled));
  return byte >= 0 && byte <= 255 && static_cast<float>(byte) / 255.0f == c;
}

}  // namespace

bool ValueCodec<Color>::Read(const Json& j, Color& out, ReadContext& ctx) {
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      // Alpha starts opaque for the six-digit form, which never writes bytes[3].
      int bytes[4] = {0, 0, 0, 255};
      bool ok = true;
      // `i` steps over pairs of digits after the '#': "#FF8000" fills 255, 128, 0 and keeps alpha
      // 255. The two allowed lengths keep s[i + 2] inside the string. A bad digit only clears
      // `ok`, so it ends in the same message as a wrong length.
      for (size_t i = 0; i + 1 < s.size(); i += 2) {
        int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
        if (hi < 0 || lo < 0) ok = false;
        else bytes[i / 2] = hi * 16 + lo;
      }
      if (ok) {
        out = Color::FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
        return true;
      }
    }
    return ctx.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got " + DescribeJson(j));
  }
  if (!j.is_array() || (j.size() != 3 && j.size() != 4))
    return ctx.Fail("expected a colour [r, g, b, a] or \"#RRGGBB[AA]\", got " + DescribeJson(j));
  // Three numbers leave alpha at 1. Components are not limited to 0..1 here, unlike in the hex
  // form.
  float v[4] = {0, 0, 0, 1};
  size_t n = 0;
  if (!ReadFloats(j, v, 3, 4, n, ctx)) return false;
  out = Color(v[0], v[1], v[2], v[3]);
  return true;
}

Json ValueCodec<Color>::Write(const Color& c, WriteContext&) {
  int b[4];
  // Hex is used only if all four components survive it exactly; one that does not, such as 0.5,
  // sends the whole colour to the float array.
  if (ExactByte(c.r, b[0]) && ExactByte(c.g, b[1]) && ExactByte(c.b, b[2]) && ExactByte(c.a, b[3])) {
    static const char* kHex = "0123456789ABCDEF";
    std::string s = "#";
    // Opaque alpha is left out, since Read fills it in: (1, 0.2, 0, 1) becomes "#FF3300".
    for (int i = 0; i < (b[3] == 255 ? 3 : 4); ++i) {
      s += kHex[b[i] >> 4];
      s += kHex[b[i] & 15];
    }
    return s;
  }
  const float v[4] = {c.r, c.g, c.b, c.a};
  return WriteFloats(v, 4);
}

}  // namespace carvex
