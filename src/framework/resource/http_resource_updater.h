#pragma once
// HttpResourceUpdater: the resource update path over HTTP. It downloads a release that
// tools/publish made (docs/updates.md) from below the update prefix address:
//   "{prefix}/VersionList.{zip hash}.dat"   the zlib-compressed version list
//   "{prefix}/{name}.{zip hash}.z"          each resource, zlib-compressed
// (hashes as eight hex digits). Nothing downloaded is used before its lengths and CRC-32s match
// the figures it was announced with. Resources land in the writable folder (InstalledResources);
// the installed version list is replaced only once every file of the new set is in place, and
// from then on those files stand in for the packaged copies (Paths::SetAssetOverrides).
//
// The work runs on a thread of its own and the transfers on the web transport's; the answers and
// the per-file reports may come from either and the resource manager moves them to the main
// thread. Only http and https addresses are opened. One request runs at a time.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/resource/resource_updater.h"
#include "framework/resource/updatable_resources.h"
#include "framework/resource/version_list.h"

namespace carvex {

class CurlWebTransport;

class HttpResourceUpdater final : public ResourceUpdater {
 public:
  struct Options : DownloadingUpdaterOptions {
    /// Seconds a transfer may go without a byte before it fails.
    float stallTimeout = 10.0f;
    /// Seconds to wait for a connection.
    float connectTimeout = 10.0f;
  };

  explicit HttpResourceUpdater(Options options);
  /// Stops the work thread; a transfer still running is given up, its callbacks never run.
  ~HttpResourceUpdater() override;
  HttpResourceUpdater(const HttpResourceUpdater&) = delete;
  HttpResourceUpdater& operator=(const HttpResourceUpdater&) = delete;

  /// Further tries of a failed file (0: none). Takes effect for the next file.
  void SetRetryCount(int count) { retryCount_.store(count < 0 ? 0 : count); }
  int RetryCount() const { return retryCount_.load(); }

  /// The installed set's resource version, else the package's.
  int InternalResourceVersion() const override;
  /// Complete at once (the installed set was checked when the updater was made).
  void InitResources(InitResourcesCompleteCallback onComplete) override;
  /// NeedUpdate unless the installed (or packaged) set has exactly that version.
  CheckVersionListResult CheckVersionList(int latestInternalResourceVersion) override;
  /// Downloads and checks the version list; it is kept in memory for CheckResources.
  void UpdateVersionList(const VersionListInfo& info, std::string_view updatePrefixUri,
                         UpdateVersionListCallbacks callbacks) override;
  /// Compares the downloaded list (if any) with the installed set and the packaged files; when
  /// nothing is to be downloaded, the list becomes the installed one at once.
  void CheckResources(CheckResourcesCompleteCallback onComplete) override;
  /// Downloads what the check found, then installs the new set.
  void UpdateResources(std::string_view updatePrefixUri, ResourceUpdateReporter& reporter,
                       UpdateResourcesCompleteCallback onComplete) override;
  /// Hands the bytes received since the last frame to `onBytesReceived`.
  void Update(float realDeltaSeconds) override;

  /// The installed set (empty when the packaged files are in use).
  std::optional<VersionList> Installed() const { return resources_.Installed(); }
  /// The folder the installed resources live in.
  const std::filesystem::path& ResourcesPath() const { return resources_.ResourcesPath(); }

 private:
  struct Fetch;
  void Run();
  void Queue(std::function<void()> job);
  bool Download(const std::string& uri, uint32_t expectedBytes, const std::function<void(size_t)>& onProgress,
                std::vector<uint8_t>& body, std::string& why);
  bool WaitBeforeRetry(int retry);
  void DoUpdateVersionList(VersionListInfo info, std::string prefix, UpdateVersionListCallbacks callbacks);
  void DoCheckResources(CheckResourcesCompleteCallback onComplete);
  void DoUpdateResources(std::string prefix, ResourceUpdateReporter& reporter, UpdateResourcesCompleteCallback onComplete);

  Options options_;
  UpdatableResources resources_;
  std::unique_ptr<CurlWebTransport> transport_;
  std::atomic<int> retryCount_;
  std::atomic<int64_t> receivedBytes_{0};

  std::mutex jobMutex_;
  std::condition_variable jobWake_;
  std::deque<std::function<void()>> jobs_;  ///< under jobMutex_
  bool stop_ = false;                       ///< under jobMutex_
  int nextSerial_ = 1;                      ///< work thread only
  std::thread thread_;
};

}  // namespace carvex
