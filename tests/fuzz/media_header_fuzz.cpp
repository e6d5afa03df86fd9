// Image and sound headers, as any file an update delivers begins (media_check.h). The first byte
// picks what the rest is read as: an image (bit 1: named .tga), or a sound whose last third is
// taken as the file's end.
// Rules: no fault; a header or a reason, never both or neither; a PNG header reads exactly the
// size its IHDR holds; a sound's length is unknown (negative) or a finite number of seconds.

#include <cmath>
#include <cstdint>
#include <span>
#include <string>

#include "engine/core/media_check.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  carvex::fuzz::QuietLog();
  if (size < 1) return 0;
  const std::span<const uint8_t> body(data + 1, size - 1);
  std::string why;
  if ((data[0] & 1) == 0) {
    const auto header = carvex::ReadImageHeader(body, (data[0] & 2) != 0, why);
    FUZZ_CHECK(header.has_value() == why.empty(), "a header or a reason");
    if (header && header->format == "PNG") {
      const auto be32 = [&](size_t at) {
        return (uint32_t{body[at]} << 24) | (uint32_t{body[at + 1]} << 16) | (uint32_t{body[at + 2]} << 8) | body[at + 3];
      };
      FUZZ_CHECK(header->width == be32(16) && header->height == be32(20), "a PNG reads the size its IHDR holds");
    }
    return 0;
  }
  const std::span<const uint8_t> tail = body.subspan(body.size() - body.size() / 3);
  const auto header = carvex::ReadSoundHeader(body, tail, body.size(), why);
  FUZZ_CHECK(header.has_value() == why.empty(), "a header or a reason");
  if (header) FUZZ_CHECK(header->seconds < 0.0 || std::isfinite(header->seconds), "a length or none");
  return 0;
}
