#pragma once
// PolledResourceUpdater: the resource update path for a program without threads (the browser
// build). It downloads the same releases as HttpResourceUpdater (docs/updates.md) and applies the
// same checks and the same switch to a new set (UpdatableResources), but through any WebTransport
// (the browser's fetch in a page) and on the main thread: a transfer is begun, then polled every
// frame from Update, and the next step starts when it answers. One transfer runs at a time; calls
// that come while one runs wait their turn.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/misc/web_transport.h"
#include "framework/resource/resource_updater.h"
#include "framework/resource/updatable_resources.h"

namespace carvex {

class PolledResourceUpdater final : public ResourceUpdater {
 public:
  using Options = DownloadingUpdaterOptions;

  PolledResourceUpdater(Options options, std::unique_ptr<WebTransport> transport);
  /// Gives up a transfer still running; its step never completes.
  ~PolledResourceUpdater() override;
  PolledResourceUpdater(const PolledResourceUpdater&) = delete;
  PolledResourceUpdater& operator=(const PolledResourceUpdater&) = delete;

  int InternalResourceVersion() const override { return resources_.InternalResourceVersion(); }
  void InitResources(InitResourcesCompleteCallback onComplete) override;
  CheckVersionListResult CheckVersionList(int latestInternalResourceVersion) override;
  void UpdateVersionList(const VersionListInfo& info, std::string_view updatePrefixUri,
                         UpdateVersionListCallbacks callbacks) override;
  void CheckResources(CheckResourcesCompleteCallback onComplete) override;
  void UpdateResources(std::string_view updatePrefixUri, ResourceUpdateReporter& reporter,
                       UpdateResourcesCompleteCallback onComplete) override;
  /// Polls the running transfer and moves the update on.
  void Update(float realDeltaSeconds) override;

  std::optional<VersionList> Installed() const { return resources_.Installed(); }

 private:
  // The transfer under way: what it fetches, how often it was tried, and what to do with the bytes
  // (true: done; false with `why`: try again while tries are left) or with the last failure.
  struct Transfer {
    std::string uri;
    int serial = 0;
    int retry = 0;
    float wait = 0.0f;  ///< real seconds before the next try begins
    bool running = false;
    double limit = 0.0;    ///< real seconds a try may take (TransferTimeLimit of its size)
    double elapsed = 0.0;  ///< real seconds the running try has taken
    std::function<bool(const std::vector<uint8_t>& body, std::string& why)> onBody;
    std::function<void(int retry, const std::string& why)> onTryFailed;
    std::function<void(const std::string& why)> onGiveUp;
    std::function<void()> onTry;
  };

  void Enqueue(std::function<void()> step);
  void StartTransfer(Transfer transfer);
  void BeginTry();
  void FinishStep();
  void StartNextResource();

  Options options_;
  UpdatableResources resources_;
  std::unique_ptr<WebTransport> transport_;
  int nextSerial_ = 1;
  std::optional<Transfer> transfer_;
  bool busy_ = false;
  std::deque<std::function<void()>> waiting_;

  // The resource update under way.
  std::string prefix_;
  ResourceUpdateReporter* reporter_ = nullptr;
  UpdateResourcesCompleteCallback onUpdated_;
  std::vector<VersionListEntry> toUpdate_;
  size_t next_ = 0;
};

}  // namespace carvex
