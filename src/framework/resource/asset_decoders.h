#pragma once
// AssetDecoders: how the resource manager turns a file into an asset — the kind each file
// extension names (".png" is a "texture") and, per kind, a decoder from the file's bytes to the
// asset value. The renderer, audio and UI modules plug their decoders in at startup; a kind
// without a decoder is served by the serial module's AssetResolvers for that kind when there is
// one, and otherwise arrives as a BytesAsset for the requester to decode.
//
// Object templates (".prefab") and scenes (".scene") are read by the resource manager's
// TemplateCache, not by a decoder.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/resource/loaded_asset.h"

namespace carvex {

/// The asset kinds the resource manager knows by itself.
namespace asset_kind {
inline constexpr std::string_view kText = "text";          ///< TextAsset
inline constexpr std::string_view kBytes = "bytes";        ///< BytesAsset
inline constexpr std::string_view kTexture = "texture";    ///< the renderer's decoder, else BytesAsset
inline constexpr std::string_view kSprite = "sprite";      ///< the renderer's decoder, else BytesAsset
inline constexpr std::string_view kSound = "sound";        ///< the audio decoder, else BytesAsset
inline constexpr std::string_view kTemplate = "template";  ///< ObjectTemplate (a .prefab)
inline constexpr std::string_view kScene = "scene";        ///< ObjectTemplate that IsScene (a .scene)
}  // namespace asset_kind

class AssetDecoders {
 public:
  /// Makes the asset value of kind `kind` from the file `assetName`'s bytes. Returns an empty
  /// LoadedAsset and says why in `error` when the bytes do not decode. Main thread.
  using Decoder =
      std::function<LoadedAsset(std::string_view assetName, std::vector<uint8_t>&& bytes, std::string& error)>;

  /// Knows the built-in extensions: text (.txt .json .csv .xml .md), bytes (.bytes .bin .dat),
  /// texture (.png .jpg .jpeg .bmp .tga), sound (.wav .ogg .mp3), template (.prefab) and scene
  /// (.scene), with decoders for text and bytes.
  AssetDecoders();

  /// Files ending in `extension` (".png", compared without regard to case) are of `kind`.
  void SetKind(std::string extension, std::string kind);
  /// The kind of the file `assetName` by its extension; "bytes" for unknown extensions.
  std::string_view KindOf(std::string_view assetName) const;

  /// Sets the decoder of `kind`, replacing any earlier one; an empty decoder removes it. The
  /// template and scene kinds cannot take one (refused with a log line).
  void SetDecoder(std::string kind, Decoder decoder);
  /// The decoder of `kind`, or nullptr.
  const Decoder* FindDecoder(std::string_view kind) const;

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::string, Hash, std::equal_to<>> kindByExtension_;
  std::unordered_map<std::string, Decoder, Hash, std::equal_to<>> decoders_;
};

}  // namespace carvex
