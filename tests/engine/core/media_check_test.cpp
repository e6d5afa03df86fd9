// Image, sound and font headers are read before a decoder sees the file: a file that announces
// more than the game can need is refused with the reason, and every file the game ships passes.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/media_check.h"

namespace carvex {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Room reserved up front: g++ 12 at -O3 otherwise takes the inserts into a vector that is still
// empty for writes past its end (-Wstringop-overflow), which breaks the release build.
Bytes NewBytes() {
  Bytes b;
  b.reserve(256);
  return b;
}

// Most significant byte first, the order PNG chunks and OpenType tables use: 13 becomes 00 00 00
// 0D.
void Be32(Bytes& b, uint32_t v) {
  for (int i = 3; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Least significant byte first, as WAV and BMP headers store numbers. Bits above the low 16 are
// dropped, so the caller passes a value that fits; Le32 masks its lower half for that reason.
void Le16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Le32(Bytes& b, uint32_t v) {
  Le16(b, v & 0xffff);
  Le16(b, v >> 16);
}
void Text(Bytes& b, std::string_view s) { b.insert(b.end(), s.begin(), s.end()); }

// A PNG header of the given size; the rest of the 74 bytes is a token IDAT and IEND.
Bytes Png(uint32_t width, uint32_t height) {
  Bytes b = NewBytes();
  Text(b, "\x89PNG\r\n\x1a\n");
  // The IHDR payload is 4 bytes of width, 4 of height and the 5 single-byte fields below. The
  // signature (8), IHDR (25), IDAT (29) and IEND (12) add up to the 74 bytes the test expects.
  Be32(b, 13);
  Text(b, "IHDR");
  Be32(b, width);
  Be32(b, height);
  b.insert(b.end(), {8, 6, 0, 0, 0});
  Be32(b, 0x12345678);  // CRC: the header check does not need it
  Be32(b, 17);
  Text(b, "IDAT");
  b.insert(b.end(), 17, 0);
  // The CRC of IDAT; the zero after it is the length of the empty IEND chunk.
  Be32(b, 0);
  Be32(b, 0);
  Text(b, "IEND");
  Be32(b, 0xae426082);
  return b;
}

// Builds a 16-bit PCM WAV whose header announces dataBytes while bytesThere zero bytes really
// follow, so a test can let the two disagree. The arithmetic is unsigned: the byte rate of the 4
// GHz case simply wraps.
Bytes Wav(uint32_t channels, uint32_t rate, uint32_t dataBytes, size_t bytesThere) {
  Bytes b = NewBytes();
  Text(b, "RIFF");
  // The 36 bytes are "WAVE" (4), the whole fmt chunk (24) and the header of the data chunk (8).
  Le32(b, 36 + dataBytes);
  Text(b, "WAVEfmt ");
  Le32(b, 16);
  Le16(b, 1);
  Le16(b, channels);
  Le32(b, rate);
  Le32(b, rate * channels * 2);
  Le16(b, channels * 2);
  Le16(b, 16);
  Text(b, "data");
  Le32(b, dataBytes);
  b.insert(b.end(), bytesThere, 0);
  return b;
}

// Puts crafted bytes on disk, because the checkers take a path, and deletes the file at the end of
// the scope. The process id keeps test programs that run side by side apart; within one process,
// two files alive together need different names.
struct TempFile {
  fs::path path;
  TempFile(const Bytes& bytes, const std::string& name) {
    path = fs::temp_directory_path() / ("carvex-media-" + std::to_string(::getpid()) + "-" + name);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a checker opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
  }
  ~TempFile() { fs::remove(path); }
};

TEST(MediaCheck, ImageHeadersAreReadAndOversizedImagesRefused) {
  EXPECT_EQ(Png(60000, 60000).size(), 74u) << "the crafted file of the report";
  struct Case {
    const char* what;
    Bytes bytes;
    const char* name;
    bool ok;
    const char* why;
  };
  Bytes bmp = {'B', 'M'};
  // Pads up to offset 18, where a BMP keeps its width, followed by its height. The height is
  // signed: -5000 is stored as 0xFFFFEC78 and has to come back as 5000 rows.
  bmp.resize(18, 0);
  Le32(bmp, 64);
  Le32(bmp, static_cast<uint32_t>(-5000));  // top-down, 5000 rows
  Bytes tga(18, 0);
  tga[2] = 2;
  tga[12] = 0x00, tga[13] = 0x01, tga[14] = 0x00, tga[15] = 0x01;  // 256 x 256
  // The APP0 length of 4 counts its own two bytes, so two more are skipped to reach FF C2. That
  // block stores the height first: 13 88 is 5000, then 00 20 is 32.
  Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00,   // an APP0 block first
                0xFF, 0xC2, 0x00, 0x11, 0x08, 0x13, 0x88, 0x00, 0x20};  // progressive, 32 x 5000
  // The first 20 bytes hold the signature, the chunk length, "IHDR" and the width; the height is
  // cut off.
  const Bytes tiny = Png(1, 1);
  const Case cases[] = {
      {"a small PNG", Png(256, 128), "a.png", true, ""},
      {"the 74-byte PNG", Png(60000, 60000), "huge.png", false, "announces 60000 x 60000 pixels, more than 4096 x 4096"},
      {"one side too long", Png(4097, 1), "wide.png", false, "more than 4096"},
      {"no pixels", Png(0, 10), "empty.png", false, "is 0 x 10 pixels"},
      {"a cut-off PNG", Bytes(tiny.begin(), tiny.begin() + 20), "cut.png", false, "no IHDR"},
      {"a BMP drawn top-down", bmp, "tall.bmp", false, "64 x 5000"},
      {"a TGA", tga, "a.tga", true, ""},
      {"a GIF named .tga", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "g.tga", false,
       "not a PNG, JPEG, BMP or TGA"},
      {"a JPEG after metadata", jpeg, "tall.jpg", false, "JPEG announces 32 x 5000"},
      {"text named .png", Bytes{'h', 'i'}, "text.png", false, "not a PNG, JPEG, BMP or TGA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFile file(c.bytes, c.name);
    std::string why;
    // The text after << is built after the call has returned, so a failure prints the reason the
    // check has just filled in.
    EXPECT_EQ(CheckImageFile(file.path.string(), kMaxImageSide, why), c.ok) << why;
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
  std::string why;
  // 3000 is within the 4096 of the cases above but over 2048, so this refusal shows that the limit
  // and the number in the reason follow the argument.
  TempFile small(Png(3000, 3000), "gl.png");
  EXPECT_FALSE(CheckImageFile(small.path.string(), 2048, why)) << "a GL that takes 2048 at most";
  EXPECT_NE(why.find("more than 2048 x 2048"), std::string::npos) << why;
}

TEST(MediaCheck, SoundHeadersBoundChannelsRateAndLength) {
  struct Case {
    const char* what;
    Bytes bytes;
    bool streamed;
    bool ok;
    const char* why;
  };
  // Length is data bytes / (rate * channels * 2): 9600000 / 16000 is 600 s, too long for a clip
  // but accepted when streamed. The second row announces over 12000 s with 1000 bytes behind it
  // and must pass, so the length is judged by what the file holds.
  const Case cases[] = {
      {"a short clip", Wav(2, 44100, 44100 * 4, 44100 * 4), false, true, ""},
      {"an hour announced in a small file", Wav(2, 44100, 0x7fffffff, 1000), false, true, ""},
      {"ten minutes of clip", Wav(1, 8000, 8000 * 2 * 600, 8000 * 2 * 600), false, false, "lasts 600 s"},
      {"ten minutes of music", Wav(1, 8000, 8000 * 2 * 600, 8000 * 2 * 600), true, true, ""},
      {"255 channels", Wav(255, 44100, 1000, 1000), false, false, "255 channels"},
      {"no channels", Wav(0, 44100, 1000, 1000), false, false, "0 channels"},
      {"4 GHz", Wav(2, 4000000000u, 1000, 1000), false, false, "4000000000 Hz"},
      {"not a sound", Bytes{'I', 'D', '3', 3, 0}, false, false, "not a WAV or Ogg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFile file(c.bytes, "s.wav");
    std::string why;
    EXPECT_EQ(CheckSoundFile(file.path.string(), c.streamed, why), c.ok) << why;
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
}

TEST(MediaCheck, FontsMustBeOpenTypeWithTheirTablesInsideTheFile) {
  Bytes font = NewBytes();
  Text(font, "OTTO");
  // One table, then three search fields left at zero. This 12-byte header and the 16-byte record
  // end at 28, where the 4-byte table starts, so it ends exactly with the 32-byte file.
  font.insert(font.end(), {0, 1, 0, 0, 0, 0, 0, 0});
  Text(font, "CFF ");
  Be32(font, 0);
  Be32(font, 28);
  Be32(font, 4);
  font.resize(32, 0);
  Bytes past = font;
  // Byte 24 is the top byte of the record's length, which becomes 0x7f000004; counted from offset
  // 28, the table then ends far beyond byte 32.
  past[24] = 0x7f;  // the table's offset past the end
  struct Case {
    const char* what;
    Bytes bytes;
    bool ok;
    const char* why;
  };
  const Case cases[] = {
      {"one table inside", font, true, ""},
      {"a table past the end", past, false, "past the end"},
      {"not a font", Bytes(40, 'x'), false, "not an OpenType"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFile file(c.bytes, "f.otf");
    std::string why;
    EXPECT_EQ(CheckFontFile(file.path.string(), why), c.ok) << why;
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
}

TEST(MediaCheck, EveryShippedImageSoundAndFontPasses) {
  int checked = 0;
  for (const auto& entry : fs::recursive_directory_iterator("Assets")) {
    if (!entry.is_regular_file()) continue;
    const std::string path = entry.path().string();
    const std::string ext = entry.path().extension().string();
    std::string why;
    if (ext == ".png") {
      EXPECT_TRUE(CheckImageFile(path, kMaxImageSide, why)) << path << ": " << why;
    } else if (ext == ".wav") {
      EXPECT_TRUE(CheckSoundFile(path, false, why)) << path << ": " << why;
    } else if (ext == ".ogg") {
      // Passing false applies the clip limit, which is stricter than the one for streamed sound.
      EXPECT_TRUE(CheckSoundFile(path, false, why)) << path << ": " << why << " (music, checked as a clip)";
    } else if (ext == ".otf" || ext == ".ttf") {
      EXPECT_TRUE(CheckFontFile(path, why)) << path << ": " << why;
    } else {
      continue;
    }
    ++checked;
  }
  // Guards against a walk that finds next to nothing, which would otherwise pass without checking
  // much. "Assets" is relative, so the test depends on the working directory.
  EXPECT_GT(checked, 50);
}

}  // namespace
}  // namespace carvex
