#pragma once
// Checks of image, sound and font files before a decoder is given them. Such files can come from
// an update, and a decoder allocates what the file's header says (a 74-byte PNG may announce
// 60000 x 60000 pixels, 14 GB), so each header is read first and the file refused when it asks
// for more than the game can ever need. Each check reads the file's header (and, for an Ogg
// stream, its last page) only.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace carvex {

/// Pixels per side at most: the game's largest texture is 256 wide, and 4096 x 4096 RGBA is
/// already 64 MB. The renderer may ask for less (the GL maximum).
inline constexpr uint32_t kMaxImageSide = 4096;
/// Sound clips are decoded whole into memory: 60 s of 8 channels at 192 kHz is the worst case.
inline constexpr double kMaxSoundSeconds = 60.0;
inline constexpr uint32_t kMaxSoundChannels = 8;
inline constexpr uint32_t kMinSoundRate = 8000, kMaxSoundRate = 192000;
/// Music streams, but its file is opened and indexed whole.
inline constexpr uint64_t kMaxMusicFileBytes = 64u << 20;
/// The game's UI font (a subset) is 1 MB; a full CJK font about 20.
inline constexpr uint64_t kMaxFontFileBytes = 32u << 20;

struct ImageHeader {
  std::string_view format;  ///< "PNG", "JPEG", "BMP" or "TGA"
  uint32_t width = 0;
  uint32_t height = 0;
};

/// The size an image's first bytes announce. `tga` allows the TGA header (it has no magic: it is
/// read only for files named .tga). Nothing, with `why`, for anything else or a damaged header.
std::optional<ImageHeader> ReadImageHeader(std::span<const uint8_t> head, bool tga, std::string& why);

struct SoundHeader {
  std::string_view format;  ///< "WAV" or "Ogg"
  uint32_t channels = 0;
  uint32_t rate = 0;
  double seconds = -1.0;  ///< negative when the header does not tell
};

/// What a WAV or Ogg (Vorbis, Opus) stream's header announces. `tail` is the end of the file
/// (an Ogg stream's length is in its last page); it may be empty.
std::optional<SoundHeader> ReadSoundHeader(std::span<const uint8_t> head, std::span<const uint8_t> tail,
                                           uint64_t fileBytes, std::string& why);

/// Whether the image file may be decoded: a PNG, JPEG, BMP or TGA of at most `maxSide` pixels per
/// side. `why` says what is wrong.
bool CheckImageFile(const std::string& path, uint32_t maxSide, std::string& why);
/// Whether the sound file may be loaded: WAV or Ogg with sane channels and rate, a clip
/// (`streamed` false, decoded whole) at most kMaxSoundSeconds long, music at most
/// kMaxMusicFileBytes.
bool CheckSoundFile(const std::string& path, bool streamed, std::string& why);
/// Whether the font file may be opened: an OpenType/TrueType file (or collection) of at most
/// kMaxFontFileBytes whose table directory lies inside the file.
bool CheckFontFile(const std::string& path, std::string& why);

}  // namespace carvex
