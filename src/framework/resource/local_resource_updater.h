#pragma once
// LocalResourceUpdater: the updater of a game whose resources all ship with it. Everything is
// always up to date: the version list matches, the check finds nothing to update, and updating
// succeeds at once without downloading anything.

#include "framework/resource/resource_updater.h"

namespace carvex {

class LocalResourceUpdater final : public ResourceUpdater {
 public:
  /// `internalResourceVersion` is the version the shipped resources carry.
  explicit LocalResourceUpdater(int internalResourceVersion = 0) : version_(internalResourceVersion) {}

  int InternalResourceVersion() const override { return version_; }
  /// Complete at once.
  void InitResources(InitResourcesCompleteCallback onComplete) override;
  /// Always Updated.
  CheckVersionListResult CheckVersionList(int latestInternalResourceVersion) override;
  /// Succeeds at once with an empty download path and the prefix as the address.
  void UpdateVersionList(const VersionListInfo& info, std::string_view updatePrefixUri,
                         UpdateVersionListCallbacks callbacks) override;
  /// Nothing moved, removed or to update: all counts and sizes 0.
  void CheckResources(CheckResourcesCompleteCallback onComplete) override;
  /// Nothing to download: the whole set (group "") is up to date.
  void UpdateResources(std::string_view updatePrefixUri, ResourceUpdateReporter& reporter,
                       UpdateResourcesCompleteCallback onComplete) override;

 private:
  int version_;
};

}  // namespace carvex
