/*
 * Refuses media files whose headers are damaged or ask for too much, before a decoder sees them.
 * The three Check functions load the start of the file through ReadHead, plus its end for sounds,
 * and then judge those bytes against the limits. Images and sounds go through a pure header reader
 * that works on bytes alone; fonts are parsed in place. A refusal at any step puts its reason in
 * `why` and ends the check, so a caller reads `why` only after a failed result.
 */
#include "engine/core/media_check.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

#include "engine/core/log.h"

namespace carvex {
namespace {

// How much of a file the checks read: a JPEG's frame header may follow large metadata blocks,
// an Ogg page is at most 65307 bytes.
constexpr size_t kHeadBytes = 256u << 10;
// 71680 bytes, more than the largest Ogg page, so when a file ends with a complete page the start
// of that page is inside the tail.
constexpr size_t kTailBytes = 70u << 10;

// These readers do not check bounds: the caller must first know that all 2, 4 or 8 bytes from `at`
// exist. The bytes 01 00 read as 256 with Be16 and as 1 with Le16.
uint32_t Be16(std::span<const uint8_t> b, size_t at) { return (uint32_t{b[at]} << 8) | b[at + 1]; }
uint32_t Be32(std::span<const uint8_t> b, size_t at) { return (Be16(b, at) << 16) | Be16(b, at + 2); }
uint32_t Le16(std::span<const uint8_t> b, size_t at) { return uint32_t{b[at]} | (uint32_t{b[at + 1]} << 8); }
uint32_t Le32(std::span<const uint8_t> b, size_t at) { return Le16(b, at) | (Le16(b, at + 2) << 16); }
uint64_t Le64(std::span<const uint8_t> b, size_t at) { return uint64_t{Le32(b, at)} | (uint64_t{Le32(b, at + 4)} << 32); }

bool StartsWith(std::span<const uint8_t> b, std::string_view magic, size_t at = 0) {
  return b.size() >= at + magic.size() && std::memcmp(b.data() + at, magic.data(), magic.size()) == 0;
}

std::optional<ImageHeader> Fail(std::string& why, std::string text) {
  why = std::move(text);
  return std::nullopt;
}

// Walks the segments after the two-byte start marker until one is a frame header, which holds the
// size. Each step needs four bytes: FF, the marker and a two-byte length. Running out of bytes
// ends the loop and is reported as no frame header.
std::optional<ImageHeader> Jpeg(std::span<const uint8_t> b, std::string& why) {
  size_t at = 2;
  while (at + 4 <= b.size()) {
    if (b[at] != 0xFF) return Fail(why, "the JPEG's segments are damaged");
    const uint8_t marker = b[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      at += 2;
      continue;
    }
    const uint32_t length = Be16(b, at + 2);
    // The length counts its own two bytes, so less than 2 is impossible, and the next segment
    // starts at 2 + length: a length of 16 moves on by 18 bytes.
    if (length < 2) return Fail(why, "the JPEG's segments are damaged");
    // C0 to CF are the frame types, except C4 (Huffman tables), C8 (reserved) and CC (arithmetic
    // coding conditions), which carry no image size.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      // After marker, length and one precision byte come the height at +5 and the width at +7, so
      // nine bytes are needed. The height is stored first, hence the swapped order below.
      if (at + 9 > b.size()) break;
      return ImageHeader{"JPEG", Be16(b, at + 7), Be16(b, at + 5)};
    }
    if (marker == 0xDA || marker == 0xD9) return Fail(why, "the JPEG has no frame header before its data");
    at += 2 + length;
  }
  return Fail(why, "no JPEG frame header in the file's first 256 KB");
}

// Formats the image library would also take by their magic, so a file named .tga is not one.
bool OtherImageMagic(std::span<const uint8_t> b) {
  for (std::string_view magic : {"GIF8", "II*", "MM\0*", "gimp xcf", "qoif", "/* XPM", "FORM", "<svg", "<?xml", "P7 332"})
    if (StartsWith(b, magic)) return true;
  if (StartsWith(b, "RIFF") && StartsWith(b, "WEBP", 8)) return true;
  if (b.size() >= 2 && b[0] == 'P' && b[1] >= '1' && b[1] <= '6') return true;
  // ICO and CUR: reserved 0, type 1 or 2, at least one image (a TGA's header reads 0 there).
  if (b.size() >= 6 && b[0] == 0 && b[1] == 0 && (b[2] == 1 || b[2] == 2) && b[3] == 0 && (b[4] | b[5]) != 0)
    return true;
  return false;
}

// Reads up to `bytes` from the start and, when `tail` is given, up to kTailBytes from the end;
// `size` is the whole file's length, found by opening at the end. In a short file the two overlap:
// of 102400 bytes the head holds all and the tail starts at 30720. An empty file succeeds with
// empty buffers, and it is left to the header checks to refuse it.
bool ReadHead(const std::string& path, size_t bytes, std::vector<uint8_t>& head, std::vector<uint8_t>* tail,
              uint64_t& size, std::string& why) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    why = "the file cannot be opened";
    return false;
  }
  const std::streamoff end = in.tellg();
  size = end < 0 ? 0 : static_cast<uint64_t>(end);
  head.resize(static_cast<size_t>(std::min<uint64_t>(size, bytes)));
  in.seekg(0);
  if (!head.empty() && !in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()))) {
    why = "the file cannot be read";
    return false;
  }
  if (tail) {
    const uint64_t n = std::min<uint64_t>(size, kTailBytes);
    tail->resize(static_cast<size_t>(n));
    in.seekg(static_cast<std::streamoff>(size - n));
    if (n > 0 && !in.read(reinterpret_cast<char*>(tail->data()), static_cast<std::streamsize>(n))) {
      why = "the file cannot be read";
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<ImageHeader> ReadImageHeader(std::span<const uint8_t> b, bool tga, std::string& why) {
  if (StartsWith(b, "\x89PNG\r\n\x1a\n")) {
    // IHDR must be the first chunk: its length, which is 13, is at 8, its name at 12, then width
    // at 16 and height at 20, so 24 bytes are enough.
    if (b.size() < 24 || !StartsWith(b, "IHDR", 12) || Be32(b, 8) != 13) return Fail(why, "the PNG has no IHDR header");
    return ImageHeader{"PNG", Be32(b, 16), Be32(b, 20)};
  }
  if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return Jpeg(b, why);
  if (StartsWith(b, "BM")) {
    if (b.size() < 26) return Fail(why, "the BMP header is cut off");
    const auto width = static_cast<int32_t>(Le32(b, 18));
    const auto height = static_cast<int32_t>(Le32(b, 22));  // negative: rows top-down
    // INT32_MIN has no positive counterpart in 32 bits, so it must be refused before the negation
    // below.
    if (width < 0 || height == INT32_MIN) return Fail(why, "the BMP has a negative width");
    return ImageHeader{"BMP", static_cast<uint32_t>(width), static_cast<uint32_t>(height < 0 ? -height : height)};
  }
  // Tried last, because without a magic almost any bytes could pass for a TGA; other known formats
  // are ruled out first.
  if (tga && !OtherImageMagic(b)) {
    if (b.size() < 18) return Fail(why, "the TGA header is cut off");
    const uint8_t type = b[2];
    // Byte 1 says whether there is a colour map (0 or 1). Types 1 to 3 are palette, true colour
    // and grey; 9 to 11 are the same run-length encoded.
    if (b[1] > 1 || !(type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11))
      return Fail(why, "the file is not a TGA image");
    return ImageHeader{"TGA", Le16(b, 12), Le16(b, 14)};
  }
  return Fail(why, "the file is not a PNG, JPEG, BMP or TGA image");
}

std::optional<SoundHeader> ReadSoundHeader(std::span<const uint8_t> b, std::span<const uint8_t> tail,
                                           uint64_t fileBytes, std::string& why) {
  const auto fail = [&](const char* text) -> std::optional<SoundHeader> {
    why = text;
    return std::nullopt;
  };
  if (StartsWith(b, "RIFF") && StartsWith(b, "WAVE", 8)) {
    SoundHeader h{"WAV"};
    uint32_t blockAlign = 0;
    bool format = false;
    // The first chunk follows the 12 bytes of "RIFF", size and "WAVE". Each chunk opens with a
    // four-byte name and a four-byte size.
    size_t at = 12;
    while (at + 8 <= b.size()) {
      const uint32_t size = Le32(b, at + 4);
      if (StartsWith(b, "fmt ", at)) {
        // The format fields take 16 bytes after the 8-byte chunk header, so all 24 must be in the
        // head before any is read.
        if (size < 16 || at + 24 > b.size()) return fail("the WAV format chunk is cut off");
        format = true;
        h.channels = Le16(b, at + 10);
        h.rate = Le32(b, at + 12);
        blockAlign = Le16(b, at + 20);
      } else if (StartsWith(b, "data", at)) {
        if (!format) return fail("the WAV data comes before its format");
        // A data chunk longer than the file (a stream that was cut off) counts as what is there.
        const uint64_t data = std::min<uint64_t>(size, fileBytes);
        // Whole sample frames divided by the rate: 176400 bytes at 4 bytes a frame and 44100 Hz
        // are 44100 frames, 1 second. With a zero block size or rate, seconds stays -1, meaning
        // unknown.
        if (blockAlign > 0 && h.rate > 0) h.seconds = static_cast<double>(data / blockAlign) / h.rate;
        return h;
      }
      at += 8 + size + (size & 1);
    }
    return fail(!format ? "the WAV has no format chunk" : "the WAV has no data chunk in its first 256 KB");
  }
  if (StartsWith(b, "OggS")) {
    if (b.size() < 27) return fail("the Ogg page is cut off");
    // Byte 26 counts the segment table's entries, one byte each: with one entry the payload starts
    // at 28. The 19 bytes required next cover every field read from either codec's header.
    const size_t payload = 27 + b[26];  // header, then the segment table
    if (b.size() < payload + 19) return fail("the Ogg page is cut off");
    SoundHeader h{"Ogg"};
    double granuleRate = 0;
    if (b[payload] == 1 && StartsWith(b, "vorbis", payload + 1)) {
      h.channels = b[payload + 11];
      h.rate = Le32(b, payload + 12);
      granuleRate = h.rate;
    } else if (StartsWith(b, "OpusHead", payload)) {
      h.channels = b[payload + 9];
      // Opus stores the rate of the original input here, and 0 means it was not given.
      h.rate = Le32(b, payload + 12) ? Le32(b, payload + 12) : 48000;
      granuleRate = 48000;  // Opus always counts at 48 kHz
    } else {
      return fail("the Ogg stream is neither Vorbis nor Opus");
    }
    // The last page's granule position is the stream's length in samples.
    for (size_t at = tail.size() >= 27 ? tail.size() - 27 + 1 : 0; at-- > 0;) {
      // The search runs backwards, so the first match is the one nearest the end. A tail under 27
      // bytes, too short for a page header, is not searched and the length stays unknown.
      if (StartsWith(tail.subspan(at), "OggS")) {
        if (at + 14 <= tail.size() && granuleRate > 0) {
          const uint64_t granule = Le64(tail, at + 6);
          // All bits set means that no packet ends on this page, so it gives no length. Otherwise
          // 96000 samples at 48000 Hz make 2 seconds.
          h.seconds = granule == ~uint64_t{0} ? -1.0 : static_cast<double>(granule) / granuleRate;
        }
        break;
      }
    }
    return h;
  }
  return fail("the file is not a WAV or Ogg sound");
}

bool CheckImageFile(const std::string& path, uint32_t maxSide, std::string& why) {
  std::vector<uint8_t> head;
  uint64_t size = 0;
  if (!ReadHead(path, kHeadBytes, head, nullptr, size, why)) return false;
  // Only the last four characters matter, lowered as ASCII, so "a.TGA" counts as a TGA too.
  std::string lower = path.size() >= 4 ? path.substr(path.size() - 4) : path;
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  const std::optional<ImageHeader> h = ReadImageHeader(head, lower == ".tga", why);
  if (!h) return false;
  // A caller can lower the limit but not raise it: 8192 still gives 4096.
  const uint32_t limit = std::min(maxSide, kMaxImageSide);
  if (h->width == 0 || h->height == 0) {
    why = Str("the ", h->format, " is ", h->width, " x ", h->height, " pixels");
    return false;
  }
  if (h->width > limit || h->height > limit) {
    why = Str("the ", h->format, " announces ", h->width, " x ", h->height, " pixels, more than ", limit, " x ",
              limit);
    return false;
  }
  return true;
}

bool CheckSoundFile(const std::string& path, bool streamed, std::string& why) {
  std::vector<uint8_t> head, tail;
  uint64_t size = 0;
  if (!ReadHead(path, kHeadBytes, head, &tail, size, why)) return false;
  // This size limit holds for clips as well as music, and comes before the header is parsed.
  if (size > kMaxMusicFileBytes) {
    why = Str("the file is ", size, " bytes, more than ", kMaxMusicFileBytes);
    return false;
  }
  const std::optional<SoundHeader> h = ReadSoundHeader(head, tail, size, why);
  if (!h) return false;
  if (h->channels < 1 || h->channels > kMaxSoundChannels) {
    why = Str("the ", h->format, " has ", h->channels, " channels (1 to ", kMaxSoundChannels, " play)");
    return false;
  }
  if (h->rate < kMinSoundRate || h->rate > kMaxSoundRate) {
    why = Str("the ", h->format, " plays at ", h->rate, " Hz (", kMinSoundRate, " to ", kMaxSoundRate, " play)");
    return false;
  }
  // An unknown length is -1 and fails here, since a clip is decoded whole; streamed music may have
  // any length or none stated.
  if (!streamed && !(h->seconds >= 0.0 && h->seconds <= kMaxSoundSeconds)) {
    why = h->seconds < 0.0 ? Str("the ", h->format, " does not say how long it is")
                           : Str("the ", h->format, " lasts ", h->seconds, " s, more than the ", kMaxSoundSeconds,
                                 " s a sound may (music streams)");
    return false;
  }
  return true;
}

bool CheckFontFile(const std::string& path, std::string& why) {
  std::vector<uint8_t> head;
  uint64_t size = 0;
  if (!ReadHead(path, kHeadBytes, head, nullptr, size, why)) return false;
  if (size > kMaxFontFileBytes) {
    why = Str("the font is ", size, " bytes, more than ", kMaxFontFileBytes);
    return false;
  }
  const std::span<const uint8_t> b(head);
  size_t directory = 0;
  if (StartsWith(b, "ttcf")) {
    if (b.size() < 16) {
      why = "the font collection header is cut off";
      return false;
    }
    // In a collection only this first font is checked. Its directory must lie within the head that
    // was read, or the next test refuses the file.
    directory = Be32(b, 12);  // the first font's table directory
  }
  if (directory + 12 > b.size()) {
    why = "the font's table directory is cut off";
    return false;
  }
  const uint32_t version = Be32(b, directory);
  if (version != 0x00010000 && !StartsWith(b, "OTTO", directory) && !StartsWith(b, "true", directory)) {
    why = "the file is not an OpenType or TrueType font";
    return false;
  }
  // The count sits after the four-byte version, and the entries start at 12: 12 tables need 12 +
  // 192 = 204 bytes.
  const uint32_t tables = Be16(b, directory + 4);
  // A font has a dozen or two tables; each directory entry is 16 bytes.
  if (tables == 0 || tables > 256 || directory + 12 + size_t{tables} * 16 > b.size()) {
    why = Str("the font lists ", tables, " tables");
    return false;
  }
  for (uint32_t i = 0; i < tables; ++i) {
    const size_t entry = directory + 12 + size_t{i} * 16;
    // Held in 64 bits so that the sum cannot wrap: 0xFFFFFFF0 + 0x20 would be 0x10 in 32 bits and
    // pass. Offsets count from the start of the file, so they are compared with its full size, not
    // with the head.
    const uint64_t offset = Be32(b, entry + 8), length = Be32(b, entry + 12);
    if (offset + length > size) {
      why = Str("the font's table ", i + 1, " lies past the end of the file");
      return false;
    }
  }
  return true;
}

}  // namespace carvex
