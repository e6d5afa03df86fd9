/*
 * Holds two tables: file extension to asset kind, and asset kind to decoder. A caller gets the
 * kind from a file name, then looks up the decoder for that kind. The constructor fills in the
 * common extensions but only the text and bytes decoders; others are set from outside. Both tables
 * can be changed later.
 */
#include "framework/resource/asset_decoders.h"

#include <memory>
#include <utility>

#include "engine/core/log.h"
#include "framework/resource/file_assets.h"

namespace carvex {
namespace {

// Changes only ASCII letters and ignores the locale, so the bytes of UTF-8 characters pass through
// as they are.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

AssetDecoders::AssetDecoders() {
  const std::pair<const char*, std::string_view> builtIn[] = {
      {".txt", asset_kind::kText},       {".json", asset_kind::kText},     {".csv", asset_kind::kText},
      {".xml", asset_kind::kText},       {".md", asset_kind::kText},       {".bytes", asset_kind::kBytes},
      {".bin", asset_kind::kBytes},      {".dat", asset_kind::kBytes},     {".png", asset_kind::kTexture},
      {".jpg", asset_kind::kTexture},    {".jpeg", asset_kind::kTexture},  {".bmp", asset_kind::kTexture},
      {".tga", asset_kind::kTexture},    {".wav", asset_kind::kSound},     {".ogg", asset_kind::kSound},
      {".mp3", asset_kind::kSound},      {".prefab", asset_kind::kTemplate}, {".scene", asset_kind::kScene},
  };
  for (const auto& [extension, kind] : builtIn) kindByExtension_.emplace(extension, kind);

  decoders_.emplace(asset_kind::kText, [](std::string_view assetName, std::vector<uint8_t>&& bytes,
                                          std::string&) {
    auto text = std::make_shared<TextAsset>();
    text->path.assign(assetName);
    // The bytes are copied unchanged, with no check or conversion of their encoding.
    text->text.assign(bytes.begin(), bytes.end());
    return LoadedAsset::Of<TextAsset>(std::string(asset_kind::kText), std::move(text));
  });
  decoders_.emplace(asset_kind::kBytes, [](std::string_view assetName, std::vector<uint8_t>&& bytes,
                                           std::string&) {
    auto file = std::make_shared<BytesAsset>();
    file->path.assign(assetName);
    // Takes over the caller's buffer, so a large file is not copied.
    file->bytes = std::move(bytes);
    return LoadedAsset::Of<BytesAsset>(std::string(asset_kind::kBytes), std::move(file));
  });
}

void AssetDecoders::SetKind(std::string extension, std::string kind) {
  if (extension.empty() || kind.empty()) {
    Log::Error(Str("[Resource] an asset kind needs an extension and a kind name (got '", extension,
                   "' -> '", kind, "'); nothing changed"));
    return;
  }
  // Keys are stored with a leading dot and in lower case, as KindOf looks them up: "PNG" becomes
  // ".PNG" and then ".png".
  if (extension.front() != '.') extension.insert(extension.begin(), '.');
  kindByExtension_[Lower(extension)] = std::move(kind);
}

std::string_view AssetDecoders::KindOf(std::string_view assetName) const {
  const size_t slash = assetName.find_last_of('/');
  const size_t dot = assetName.find_last_of('.');
  // A dot before the last slash belongs to a folder: in "a.b/file" the dot is at 1 and the slash
  // at 3, so the file has no extension. Only the last dot counts, so "a.tar.gz" is looked up as
  // ".gz".
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
    return asset_kind::kBytes;
  // Extensions are short: the lower-case copy stays in the string's own buffer.
  const std::string extension = Lower(assetName.substr(dot));
  const auto it = kindByExtension_.find(extension);
  // The view points into the table or at a constant, so a caller that keeps it past a SetKind for
  // the same extension must copy it.
  return it == kindByExtension_.end() ? asset_kind::kBytes : std::string_view(it->second);
}

void AssetDecoders::SetDecoder(std::string kind, Decoder decoder) {
  // Checked before the empty case, so even a removal is refused for these two kinds.
  if (kind == asset_kind::kTemplate || kind == asset_kind::kScene) {
    Log::Error(Str("[Resource] the '", kind, "' kind is read by the template cache and takes no decoder"));
    return;
  }
  if (!decoder) {
    decoders_.erase(kind);
    return;
  }
  decoders_[std::move(kind)] = std::move(decoder);
}

// The pointer survives adding other kinds, because unordered_map does not move its elements, but
// not the removal of this kind's decoder.
const AssetDecoders::Decoder* AssetDecoders::FindDecoder(std::string_view kind) const {
  const auto it = decoders_.find(kind);
  return it == decoders_.end() ? nullptr : &it->second;
}

}  // namespace carvex
