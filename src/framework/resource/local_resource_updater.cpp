/*
 * Answers each update step at once, inside the call and on the caller's thread, as if everything
 * were already up to date. It reads no files, opens no connection and never calls the reporter.
 */
#include "framework/resource/local_resource_updater.h"

namespace carvex {

void LocalResourceUpdater::InitResources(InitResourcesCompleteCallback onComplete) {
  if (onComplete) onComplete();
}

CheckVersionListResult LocalResourceUpdater::CheckVersionList(int latestInternalResourceVersion) {
  (void)latestInternalResourceVersion;
  // The same answer for any version, so a caller that heeds it has nothing to update.
  return CheckVersionListResult::Updated;
}

void LocalResourceUpdater::UpdateVersionList(const VersionListInfo& info, std::string_view updatePrefixUri,
                                             UpdateVersionListCallbacks callbacks) {
  (void)info;
  // Succeeds with an empty first value and hands the prefix back unchanged.
  if (callbacks.onSuccess) callbacks.onSuccess({}, updatePrefixUri);
}

void LocalResourceUpdater::CheckResources(CheckResourcesCompleteCallback onComplete) {
  if (onComplete) onComplete(0, 0, 0, 0, 0);
}

void LocalResourceUpdater::UpdateResources(std::string_view updatePrefixUri, ResourceUpdateReporter& reporter,
                                           UpdateResourcesCompleteCallback onComplete) {
  (void)updatePrefixUri;
  (void)reporter;
  if (onComplete) onComplete({}, true);
}

}  // namespace carvex
