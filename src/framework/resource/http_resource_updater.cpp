/*
 * Turns update requests into jobs that a single work thread runs in the order they were queued,
 * while the public methods return at once. A job that needs the network goes through Download,
 * which starts a transfer and blocks until the transport's callback marks it finished or the
 * updater stops. What was downloaded is then handed to resources_, which decides whether it is
 * accepted or stored, and a refusal there counts as a failed try. The threads meet in three
 * places: the job queue and stop flag under jobMutex_, each transfer's Fetch, and the atomic byte
 * counter that Update drains.
 */
#include "framework/resource/http_resource_updater.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/quote.h"
#include "engine/core/paths.h"
#include "framework/resource/resource_codec.h"
#include "framework/web/curl_web_transport.h"

namespace carvex {
namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

// One transfer the work thread waits for; shared with the transport's callbacks, which may run
// after the wait was given up.
struct HttpResourceUpdater::Fetch {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
};

// resources_ reads options_ after the move into it, so options_ must stay declared before
// resources_. The thread starts last because Run can touch the members at once.
HttpResourceUpdater::HttpResourceUpdater(Options options)
    : options_(std::move(options)),
      resources_(options_.readWritePath, options_.packageResourceVersion),
      retryCount_(std::max(options_.retryCount, 0)) {
  CurlWebTransport::Options web;
  web.connectTimeout = options_.connectTimeout;
  transport_ = std::make_unique<CurlWebTransport>(web);
  thread_ = std::thread([this] { Run(); });
}

HttpResourceUpdater::~HttpResourceUpdater() {
  {
    // The flag is set under the lock so that the work thread cannot miss it between testing its
    // condition and going to sleep. Jobs still queued are dropped without running, so their
    // completion callbacks are not called.
    std::lock_guard lock(jobMutex_);
    stop_ = true;
    jobs_.clear();
  }
  jobWake_.notify_all();
  if (thread_.joinable()) thread_.join();
  // Only after the join, because a running job still uses the transport; and before the other
  // members go, because progress callbacks write to receivedBytes_.
  transport_.reset();
}

int HttpResourceUpdater::InternalResourceVersion() const { return resources_.InternalResourceVersion(); }

void HttpResourceUpdater::InitResources(InitResourcesCompleteCallback onComplete) {
  if (onComplete) onComplete();
}

CheckVersionListResult HttpResourceUpdater::CheckVersionList(int latestInternalResourceVersion) {
  // Only equality counts: with 12 installed, an announced 11 gives NeedUpdate just as 13 does.
  return InternalResourceVersion() == latestInternalResourceVersion ? CheckVersionListResult::Updated
                                                                    : CheckVersionListResult::NeedUpdate;
}

void HttpResourceUpdater::UpdateVersionList(const VersionListInfo& info, std::string_view updatePrefixUri,
                                            UpdateVersionListCallbacks callbacks) {
  // The prefix is copied into a string because the view may not outlive this call, while the job
  // runs later.
  Queue([this, info, prefix = std::string(updatePrefixUri), callbacks = std::move(callbacks)]() mutable {
    DoUpdateVersionList(info, std::move(prefix), std::move(callbacks));
  });
}

void HttpResourceUpdater::CheckResources(CheckResourcesCompleteCallback onComplete) {
  Queue([this, onComplete = std::move(onComplete)]() mutable { DoCheckResources(std::move(onComplete)); });
}

void HttpResourceUpdater::UpdateResources(std::string_view updatePrefixUri, ResourceUpdateReporter& reporter,
                                          UpdateResourcesCompleteCallback onComplete) {
  // The reporter is held by reference, so it must outlive the job and any progress callback that
  // follows a stop.
  Queue([this, prefix = std::string(updatePrefixUri), &reporter, onComplete = std::move(onComplete)]() mutable {
    DoUpdateResources(std::move(prefix), reporter, std::move(onComplete));
  });
}

void HttpResourceUpdater::Update(float realDeltaSeconds) {
  (void)realDeltaSeconds;
  // Reading and zeroing are one atomic step, so bytes that arrive meanwhile are counted in the
  // next frame instead of being lost.
  const int64_t bytes = receivedBytes_.exchange(0, std::memory_order_relaxed);
  if (bytes > 0 && options_.onBytesReceived) options_.onBytesReceived(bytes);
}

// --- Work thread ---------------------------------------------------------------------------------

void HttpResourceUpdater::Queue(std::function<void()> job) {
  {
    std::lock_guard lock(jobMutex_);
    if (stop_) return;
    jobs_.push_back(std::move(job));
  }
  jobWake_.notify_all();
}

void HttpResourceUpdater::Run() {
  while (true) {
    std::function<void()> job;
    {
      std::unique_lock lock(jobMutex_);
      jobWake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
      if (stop_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Runs with jobMutex_ released: Download and WaitBeforeRetry lock it themselves, and other
    // threads must be able to queue meanwhile.
    job();
  }
}

// Waits longer before each further try: with a retryDelay of 2 seconds, the third retry waits 6.
// Returns false as soon as the updater stops, also when it had stopped before the call; a newly
// queued job wakes the wait but does not end it.
bool HttpResourceUpdater::WaitBeforeRetry(int retry) {
  const auto delay = std::chrono::duration<float>(options_.retryDelay * static_cast<float>(retry));
  std::unique_lock lock(jobMutex_);
  return !jobWake_.wait_for(lock, delay, [this] { return stop_; });
}

// Fetches one address into `body`, blocking the work thread. On false, `why` holds the reason.
// True says only that the transport succeeded: the callers must still check the content before
// using it.
bool HttpResourceUpdater::Download(const std::string& uri, uint32_t expectedBytes,
                                   const std::function<void(size_t)>& onProgress, std::vector<uint8_t>& body,
                                   std::string& why) {
  body.clear();
  if (!IsHttpAddress(uri)) {
    why = Str("'", Quote(uri), "' is not an http or https address");
    return false;
  }
  auto fetch = std::make_shared<Fetch>();
  // Shared so that every copy of the callback sees the same last total, and so that it outlives
  // this call.
  auto counted = std::make_shared<size_t>(0);
  CurlWebTransport::Request request;
  // A reply longer than announced is cut off at the announced length and fails (a limit of 0
  // would mean the transport's default, so an empty file gets one byte of room; the length
  // check catches that byte).
  request.maxBytes = static_cast<size_t>(expectedBytes) + (expectedBytes == 0 ? 1 : 0);
  request.stallTimeout = options_.stallTimeout;
  request.timeLimit = static_cast<float>(TransferTimeLimit(expectedBytes, options_.minimumSpeed, options_.timeAllowance));
  request.onProgress = [this, counted, onProgress](size_t received) {
    // `received` is the total so far, so only the growth is added: reports of 1000 and then 1800
    // add 1000 and 800.
    receivedBytes_.fetch_add(static_cast<int64_t>(received - *counted), std::memory_order_relaxed);
    *counted = received;
    if (onProgress) onProgress(received);
  };
  // Captures the Fetch alone, neither `this` nor a local, so it can still run after Download has
  // returned.
  request.onFinished = [fetch] {
    {
      std::lock_guard lock(fetch->mutex);
      fetch->finished = true;
    }
    fetch->done.notify_all();
  };
  const int serial = nextSerial_++;
  transport_->Begin(serial, uri, std::move(request));
  {
    std::unique_lock lock(fetch->mutex);
    // Stopping signals jobWake_, not this condition, so the wait wakes every 50 ms to look at
    // stop_. The lock order here is the Fetch's mutex, then jobMutex_; taking them the other way
    // round elsewhere could deadlock.
    while (!fetch->done.wait_for(lock, std::chrono::milliseconds(50), [&] { return fetch->finished; })) {
      std::lock_guard jobLock(jobMutex_);
      if (stop_) {
        transport_->Abort(serial);
        why = "the update was stopped";
        return false;
      }
    }
  }
  WebResponse response;
  if (!transport_->Poll(serial, response)) {
    why = "the transfer ended without an answer";
    return false;
  }
  if (!response.success) {
    why = response.errorMessage;
    return false;
  }
  body = std::move(response.bytes);
  return true;
}

void HttpResourceUpdater::DoUpdateVersionList(VersionListInfo info, std::string prefix,
                                              UpdateVersionListCallbacks callbacks) {
  const std::string uri = VersionListUri(prefix, info);
  const auto fail = [&](const std::string& why) {
    Log::Warning(Str("[Update] the version list '", Quote(uri), "' cannot be used: ", Quote(why, 1000)));
    if (callbacks.onFailure) callbacks.onFailure(uri, why);
  };
  if (!IsHttpAddress(prefix)) return fail(Str("the update address '", prefix, "' is not http or https"));
  // Checked before the first request, as the announced zipLength becomes the size limit of the
  // download.
  if (std::string why; !CheckAnnouncedList(info, why)) return fail(why);

  std::vector<uint8_t> packed;
  std::string why, saved;
  bool ok = false;
  // Read once, so that a SetRetryCount from another thread cannot change the count halfway. With 2
  // retries the loop makes up to three tries.
  const int retries = retryCount_.load();
  for (int retry = 0; retry <= retries && !ok; ++retry) {
    if (retry > 0 && !WaitBeforeRetry(retry)) return fail("the update was stopped");
    // A list that arrives but is not accepted is fetched again like a broken transfer; `why` comes
    // from whichever step failed.
    ok = Download(uri, static_cast<uint32_t>(info.zipLength), {}, packed, why) &&
         resources_.AcceptVersionList(packed, info, saved, why);
    if (!ok && retry < retries) Log::Warning(Str("[Update] the version list failed (", why, "); trying again"));
  }
  if (!ok) return fail(why);
  if (callbacks.onSuccess) callbacks.onSuccess(saved, uri);
}

void HttpResourceUpdater::DoCheckResources(CheckResourcesCompleteCallback onComplete) {
  const UpdatableResources::Check check = resources_.CheckResources();
  if (onComplete) onComplete(0, check.removed, check.count, check.length, check.compressedLength);
}

// Fetches the needed files one after another and gives up at the first that runs out of tries.
// Files stored before that are kept, so a later call finds them with HasStored and skips them. The
// new set is installed only after the loop has got through every entry.
void HttpResourceUpdater::DoUpdateResources(std::string prefix, ResourceUpdateReporter& reporter,
                                            UpdateResourcesCompleteCallback onComplete) {
  const auto finish = [&](bool result) {
    if (onComplete) onComplete("", result);
  };
  if (!resources_.Checked()) resources_.CheckResources();
  if (!resources_.HasNewerList()) return finish(true);  // nothing newer was announced
  const std::vector<VersionListEntry> toUpdate = resources_.ToDownload();
  // A bad address matters only when something must be fetched; with nothing to download, the newer
  // list can still be installed.
  if (!toUpdate.empty() && !IsHttpAddress(prefix)) {
    Log::Warning(Str("[Update] the update address '", prefix, "' is not http or https; nothing is downloaded"));
    return finish(false);
  }

  std::vector<uint8_t> packed;
  for (const VersionListEntry& entry : toUpdate) {
    const std::string uri = ResourceUri(prefix, entry);
    if (resources_.HasStored(entry)) {
      // Stored by an earlier try of this update that failed further on.
      reporter.Started(entry.name, uri, 0, entry.compressedLength, 0);
      // Reported like a finished download, so that a listener adding up files and sizes still
      // reaches the full total.
      reporter.Succeeded(entry.name, uri, entry.length, entry.compressedLength);
      continue;
    }
    // Read again for each file, which is why a changed retry count applies from the next file on.
    const int retries = retryCount_.load();
    bool ok = false;
    for (int retry = 0; retry <= retries && !ok; ++retry) {
      // A stop during Download also ends here: that try fails, and this wait then returns false
      // without delay.
      if (retry > 0 && !WaitBeforeRetry(retry)) return finish(false);
      reporter.Started(entry.name, uri, 0, entry.compressedLength, retry);
      auto lastReport = std::make_shared<Clock::time_point>(Clock::now());
      // Runs on the transport's thread; holds copies, as it may run once more after a stop.
      const auto progress = [&reporter, name = entry.name, uri, full = entry.compressedLength,
                             lastReport](size_t received) {
        const Clock::time_point now = Clock::now();
        // Reports at most about every 50 ms, except that the full length is reported whatever the
        // time. A 5000-byte file that arrives within 10 ms gives no report until 5000 is reached.
        if (received < full && now - *lastReport < std::chrono::milliseconds(50)) return;
        *lastReport = now;
        reporter.Progressed(name, uri, static_cast<int64_t>(received));
      };
      std::string why;
      ok = Download(uri, entry.compressedLength, progress, packed, why) && resources_.StoreDownloaded(entry, packed, why);
      if (ok) {
        reporter.Succeeded(entry.name, uri, entry.length, entry.compressedLength);
      } else {
        Log::Warning(Str("[Update] '", Quote(entry.name), "' failed (try ", retry + 1, " of ", retries + 1, "): ", why));
        // `retry` counts from zero here, while the log line counts from one: the first of three
        // tries is reported as 0 with 2 retries and logged as "try 1 of 3".
        reporter.Failed(entry.name, uri, retry, retries, why);
      }
    }
    if (!ok) {
      Log::Warning(Str("[Update] '", Quote(entry.name), "' could not be downloaded; the resources stay as they were"));
      return finish(false);
    }
  }

  finish(resources_.InstallNewest());
}

}  // namespace carvex
