#pragma once
// The answers of the resource update path: version list check, version list update, resource
// check, update of all resources, and resource initialisation. The resource manager calls every
// callback on the main thread during its frame update, never inside the call that asked, even
// when an updater answers from another thread.

#include <cstdint>
#include <functional>
#include <string_view>

namespace carvex {

/// Whether the local version list matches the version server's resource version.
enum class CheckVersionListResult {
  Updated = 0,     ///< up to date: go on to checking resources
  NeedUpdate = 1,  ///< the version list must be downloaded first
};

/// The version list the version server announces (sizes in bytes, hashes as the server computes
/// them).
struct VersionListInfo {
  int length = 0;
  int hashCode = 0;
  int zipLength = 0;
  int zipHashCode = 0;
};

struct UpdateVersionListCallbacks {
  /// The version list was downloaded to `downloadPath` from `downloadUri`.
  std::function<void(std::string_view downloadPath, std::string_view downloadUri)> onSuccess;
  std::function<void(std::string_view downloadUri, std::string_view errorMessage)> onFailure;
};

/// Resources found moved, removed, and to update; total bytes to update, unpacked and packed.
using CheckResourcesCompleteCallback =
    std::function<void(int movedCount, int removedCount, int updateCount, int64_t updateTotalLength,
                       int64_t updateTotalCompressedLength)>;

/// The update of a resource group ("" for all resources) ended; `result` is true when every
/// resource of it is now up to date.
using UpdateResourcesCompleteCallback = std::function<void(std::string_view resourceGroupName, bool result)>;

/// The local resources are ready to load from.
using InitResourcesCompleteCallback = std::function<void()>;

}  // namespace carvex
