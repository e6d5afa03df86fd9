#pragma once
// ResourceUpdater: the seam of the resource update path. The resource manager hands the startup
// procedures' calls (init, version list check and update, resource check, update all) to the
// installed updater. An updater may answer at once or later, from any thread: the callbacks it
// is given are already wrapped so that the requester hears the answer on the main thread in a
// later frame. LocalResourceUpdater is the one in use until a downloading updater is installed.

#include <cstdint>
#include <string_view>

#include "framework/resource/resource_update_callbacks.h"

namespace carvex {

/// Where an updater reports each resource file it downloads. Every report becomes the matching
/// resource update event on the event pool. Thread-safe.
class ResourceUpdateReporter {
 public:
  virtual ~ResourceUpdateReporter() = default;
  virtual void Started(std::string_view name, std::string_view downloadUri, int64_t currentLength,
                       int64_t compressedLength, int retryCount) = 0;
  virtual void Progressed(std::string_view name, std::string_view downloadUri, int64_t currentLength) = 0;
  virtual void Succeeded(std::string_view name, std::string_view downloadUri, int64_t length,
                         int64_t compressedLength) = 0;
  virtual void Failed(std::string_view name, std::string_view downloadUri, int retryCount,
                      int totalRetryCount, std::string_view errorMessage) = 0;
};

class ResourceUpdater {
 public:
  virtual ~ResourceUpdater() = default;

  /// The resource version of the local files.
  virtual int InternalResourceVersion() const = 0;
  /// Gets the local resources ready; calls `onComplete` once they are.
  virtual void InitResources(InitResourcesCompleteCallback onComplete) = 0;
  /// Compares the local version list with `latestInternalResourceVersion`. Answers at once.
  virtual CheckVersionListResult CheckVersionList(int latestInternalResourceVersion) = 0;
  /// Downloads the version list described by `info` from below `updatePrefixUri`.
  virtual void UpdateVersionList(const VersionListInfo& info, std::string_view updatePrefixUri,
                                 UpdateVersionListCallbacks callbacks) = 0;
  /// Finds which resources differ from the version list.
  virtual void CheckResources(CheckResourcesCompleteCallback onComplete) = 0;
  /// Downloads every resource the check found, reporting each file to `reporter` (which lives
  /// as long as the updater).
  virtual void UpdateResources(std::string_view updatePrefixUri, ResourceUpdateReporter& reporter,
                               UpdateResourcesCompleteCallback onComplete) = 0;
  /// Every frame on the main thread, for updaters that poll their work.
  virtual void Update(float realDeltaSeconds) { (void)realDeltaSeconds; }
};

}  // namespace carvex
