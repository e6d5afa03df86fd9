#pragma once
// The release publisher: turns an asset folder into a release folder that any static HTTP server
// or CDN can serve to HttpResourceUpdater (docs/updates.md):
//   {platform}.json                    the version server's reply
//   VersionList.{zip hash}.dat         the zlib-compressed version list
//   {name}.{zip hash}.z                every file below "Assets/", zlib-compressed
// Files are named by the hash of their content, so a newer release can be published into the same
// folder: unchanged files are shared, and the reply (written last) switches clients over at once.

#include <cstdint>
#include <filesystem>
#include <string>

#include "framework/resource/version_list.h"
#include "framework/resource/version_reply.h"

namespace carvex {

struct PublishOptions {
  /// The folder holding "Assets/" (every file below it is published).
  std::filesystem::path assetRoot;
  /// The release folder (created; existing files of other releases stay).
  std::filesystem::path outDir;
  /// The platform path the game asks for ("Linux", "Android", ...): names the reply file.
  std::string platform = "Linux";
  int32_t internalResourceVersion = 1;
  /// Where clients download from: the address the release folder is served at.
  std::string updatePrefixUri = "http://127.0.0.1:8000/";
  bool forceUpdateGame = false;
  std::string latestGameVersion = "0.1";
  int32_t internalGameVersion = 1;
};

struct PublishResult {
  bool ok = false;
  std::string error;  ///< why not
  VersionList list;
  VersionReply reply;
  uint64_t totalBytes = 0;
  uint64_t totalCompressedBytes = 0;
};

PublishResult PublishRelease(const PublishOptions& options);

}  // namespace carvex
