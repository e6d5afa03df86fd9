#include "framework/resource/http_resource_updater.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "framework/resource/resource_codec.h"
#include "framework/web/curl_web_transport.h"

namespace carvex {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool IsHttpAddress(std::string_view uri) {
  const auto startsWith = [&](std::string_view scheme) {
    if (uri.size() < scheme.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(uri[i])) != scheme[i]) return false;
    return true;
  };
  return startsWith("http://") || startsWith("https://");
}

std::string JoinUri(std::string_view prefix, std::string_view path) {
  while (!prefix.empty() && prefix.back() == '/') prefix.remove_suffix(1);
  return Str(prefix, "/", path);
}

std::string ListFileName(uint32_t zipHash) { return Str("VersionList.", Hex32(zipHash), ".dat"); }

std::string ResourceUri(std::string_view prefix, const VersionListEntry& entry) {
  return JoinUri(prefix, Str(EncodeResourcePath(entry.name), ".", Hex32(entry.compressedHashCode), ".z"));
}

}  // namespace

std::string EncodeResourcePath(std::string_view name) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(name.size());
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(kDigits[byte >> 4]);
      out.push_back(kDigits[byte & 0xf]);
    }
  }
  return out;
}

// One transfer the work thread waits for; shared with the transport's callbacks, which may run
// after the wait was given up.
struct HttpResourceUpdater::Fetch {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
};

HttpResourceUpdater::HttpResourceUpdater(Options options)
    : options_(std::move(options)),
      store_(options_.readWritePath / "Resources"),
      retryCount_(std::max(options_.retryCount, 0)) {
  CurlWebTransport::Options web;
  web.connectTimeout = options_.connectTimeout;
  transport_ = std::make_unique<CurlWebTransport>(web);

  std::string why;
  std::optional<VersionList> installed = store_.Load(why);
  if (installed && installed->internalResourceVersion <= options_.packageResourceVersion) {
    Log::Info(Str("[Update] the downloaded resources (version ", installed->internalResourceVersion,
                  ") are not newer than the package's (", options_.packageResourceVersion, "); the package is used"));
    installed.reset();
    store_.Forget();
  } else if (!installed && !why.empty()) {
    Log::Warning(Str("[Update] ", why, "; the packaged resources are used until the next update"));
    store_.Forget();
  }
  store_.RemoveOthers(installed ? &*installed : nullptr);
  Paths::SetAssetOverrides(installed ? store_.Overrides(*installed) : nullptr);
  if (installed)
    Log::Info(Str("[Update] resource version ", installed->internalResourceVersion, ": ",
                  installed->resources.size(), " downloaded resources stand in for the packaged ones"));
  installed_ = std::move(installed);
  thread_ = std::thread([this] { Run(); });
}

HttpResourceUpdater::~HttpResourceUpdater() {
  {
    std::lock_guard lock(jobMutex_);
    stop_ = true;
    jobs_.clear();
  }
  jobWake_.notify_all();
  if (thread_.joinable()) thread_.join();
  transport_.reset();
  Paths::SetAssetOverrides(nullptr);
}

int HttpResourceUpdater::InternalResourceVersion() const {
  std::lock_guard lock(stateMutex_);
  return installed_ ? installed_->internalResourceVersion : options_.packageResourceVersion;
}

std::optional<VersionList> HttpResourceUpdater::Installed() const {
  std::lock_guard lock(stateMutex_);
  return installed_;
}

void HttpResourceUpdater::InitResources(InitResourcesCompleteCallback onComplete) {
  if (onComplete) onComplete();
}

CheckVersionListResult HttpResourceUpdater::CheckVersionList(int latestInternalResourceVersion) {
  return InternalResourceVersion() == latestInternalResourceVersion ? CheckVersionListResult::Updated
                                                                    : CheckVersionListResult::NeedUpdate;
}

void HttpResourceUpdater::UpdateVersionList(const VersionListInfo& info, std::string_view updatePrefixUri,
                                            UpdateVersionListCallbacks callbacks) {
  Queue([this, info, prefix = std::string(updatePrefixUri), callbacks = std::move(callbacks)]() mutable {
    DoUpdateVersionList(info, std::move(prefix), std::move(callbacks));
  });
}

void HttpResourceUpdater::CheckResources(CheckResourcesCompleteCallback onComplete) {
  Queue([this, onComplete = std::move(onComplete)]() mutable { DoCheckResources(std::move(onComplete)); });
}

void HttpResourceUpdater::UpdateResources(std::string_view updatePrefixUri, ResourceUpdateReporter& reporter,
                                          UpdateResourcesCompleteCallback onComplete) {
  Queue([this, prefix = std::string(updatePrefixUri), &reporter, onComplete = std::move(onComplete)]() mutable {
    DoUpdateResources(std::move(prefix), reporter, std::move(onComplete));
  });
}

void HttpResourceUpdater::Update(float realDeltaSeconds) {
  (void)realDeltaSeconds;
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
    job();
  }
}

bool HttpResourceUpdater::WaitBeforeRetry(int retry) {
  const auto delay = std::chrono::duration<float>(options_.retryDelay * static_cast<float>(retry));
  std::unique_lock lock(jobMutex_);
  return !jobWake_.wait_for(lock, delay, [this] { return stop_; });
}

bool HttpResourceUpdater::Download(const std::string& uri, uint32_t expectedBytes,
                                   const std::function<void(size_t)>& onProgress, std::vector<uint8_t>& body,
                                   std::string& why) {
  body.clear();
  if (!IsHttpAddress(uri)) {
    why = Str("'", uri, "' is not an http or https address");
    return false;
  }
  auto fetch = std::make_shared<Fetch>();
  auto counted = std::make_shared<size_t>(0);
  CurlWebTransport::Request request;
  // A reply longer than announced is cut off at the announced length and fails (a limit of 0
  // would mean the transport's default, so an empty file gets one byte of room; the length
  // check catches that byte).
  request.maxBytes = static_cast<size_t>(expectedBytes) + (expectedBytes == 0 ? 1 : 0);
  request.stallTimeout = options_.stallTimeout;
  request.onProgress = [this, counted, onProgress](size_t received) {
    receivedBytes_.fetch_add(static_cast<int64_t>(received - *counted), std::memory_order_relaxed);
    *counted = received;
    if (onProgress) onProgress(received);
  };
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
  const uint32_t zipHash = static_cast<uint32_t>(info.zipHashCode);
  const std::string uri = JoinUri(prefix, ListFileName(zipHash));
  const auto fail = [&](const std::string& why) {
    Log::Warning(Str("[Update] the version list '", uri, "' cannot be used: ", why));
    if (callbacks.onFailure) callbacks.onFailure(uri, why);
  };
  if (!IsHttpAddress(prefix)) return fail(Str("the update address '", prefix, "' is not http or https"));
  if (info.length <= 0 || info.zipLength <= 0) return fail("the version server announced an empty list");

  std::vector<uint8_t> packed, bytes;
  std::string why;
  bool ok = false;
  const int retries = retryCount_.load();
  for (int retry = 0; retry <= retries && !ok; ++retry) {
    if (retry > 0 && !WaitBeforeRetry(retry)) return fail("the update was stopped");
    ok = Download(uri, static_cast<uint32_t>(info.zipLength), {}, packed, why) &&
         UnpackChecked(packed, static_cast<uint32_t>(info.length), static_cast<uint32_t>(info.hashCode),
                       static_cast<uint32_t>(info.zipLength), zipHash, bytes, why);
    if (!ok && retry < retries) Log::Warning(Str("[Update] the version list failed (", why, "); trying again"));
  }
  if (!ok) return fail(why);
  VersionListParse parsed = ParseVersionList(bytes);
  if (!parsed.list) return fail(parsed.error);

  const fs::path saved = store_.Root() / "VersionList.latest.dat";
  if (!WriteFileAtomically(saved, packed, why)) return fail(why);
  Log::Info(Str("[Update] version list of resource version ", parsed.list->internalResourceVersion, ": ",
                parsed.list->resources.size(), " resources"));
  {
    std::lock_guard lock(stateMutex_);
    latest_ = std::move(parsed.list);
  }
  checked_ = false;
  if (callbacks.onSuccess) callbacks.onSuccess(saved.string(), uri);
}

bool HttpResourceUpdater::PackageHas(const VersionListEntry& entry) const {
  // The packaged copy itself, never an installed stand-in.
  const fs::path path = fs::path(Paths::AssetRoot()) / entry.name;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) != entry.length || ec) return false;
  std::vector<uint8_t> bytes;
  std::string why;
  return ReadWholeFile(path, entry.length, bytes, why) && Crc32(bytes) == entry.hashCode;
}

void HttpResourceUpdater::DoCheckResources(CheckResourcesCompleteCallback onComplete) {
  std::optional<VersionList> latest, installed;
  {
    std::lock_guard lock(stateMutex_);
    latest = latest_;
    installed = installed_;
  }
  toUpdate_.clear();
  int removed = 0;
  int64_t total = 0, totalZip = 0;
  if (latest) {
    for (const VersionListEntry& entry : latest->resources) {
      const VersionListEntry* have = installed ? installed->Find(entry.name) : nullptr;
      const bool same = have && have->length == entry.length && have->hashCode == entry.hashCode;
      if (same || store_.HasStored(entry, /*checkHash=*/true) || PackageHas(entry)) continue;
      toUpdate_.push_back(entry);
      total += entry.length;
      totalZip += entry.compressedLength;
    }
    if (installed)
      for (const VersionListEntry& entry : installed->resources)
        if (!latest->Find(entry.name)) ++removed;
  }
  checked_ = true;
  Log::Info(Str("[Update] resources to download: ", toUpdate_.size(), " (", totalZip, " bytes), removed: ", removed));
  // With nothing to download no update follows: the new list is the installed one from now on.
  const int count = static_cast<int>(toUpdate_.size());
  if (latest && count == 0) Install(*latest);
  if (onComplete) onComplete(0, removed, count, total, totalZip);
}

void HttpResourceUpdater::DoUpdateResources(std::string prefix, ResourceUpdateReporter& reporter,
                                            UpdateResourcesCompleteCallback onComplete) {
  const auto finish = [&](bool result) {
    if (onComplete) onComplete("", result);
  };
  if (!checked_) DoCheckResources({});
  std::optional<VersionList> latest;
  {
    std::lock_guard lock(stateMutex_);
    latest = latest_;
  }
  if (!latest) return finish(true);  // nothing newer was announced
  if (!toUpdate_.empty() && !IsHttpAddress(prefix)) {
    Log::Warning(Str("[Update] the update address '", prefix, "' is not http or https; nothing is downloaded"));
    return finish(false);
  }

  std::vector<uint8_t> packed, bytes;
  for (const VersionListEntry& entry : toUpdate_) {
    const std::string uri = ResourceUri(prefix, entry);
    if (store_.HasStored(entry, /*checkHash=*/true)) {
      // Stored by an earlier try of this update that failed further on.
      reporter.Started(entry.name, uri, 0, entry.compressedLength, 0);
      reporter.Succeeded(entry.name, uri, entry.length, entry.compressedLength);
      continue;
    }
    const int retries = retryCount_.load();
    bool ok = false;
    for (int retry = 0; retry <= retries && !ok; ++retry) {
      if (retry > 0 && !WaitBeforeRetry(retry)) return finish(false);
      reporter.Started(entry.name, uri, 0, entry.compressedLength, retry);
      auto lastReport = std::make_shared<Clock::time_point>(Clock::now());
      // Runs on the transport's thread; holds copies, as it may run once more after a stop.
      const auto progress = [&reporter, name = entry.name, uri, full = entry.compressedLength,
                             lastReport](size_t received) {
        const Clock::time_point now = Clock::now();
        if (received < full && now - *lastReport < std::chrono::milliseconds(50)) return;
        *lastReport = now;
        reporter.Progressed(name, uri, static_cast<int64_t>(received));
      };
      std::string why;
      ok = Download(uri, entry.compressedLength, progress, packed, why) &&
           UnpackChecked(packed, entry.length, entry.hashCode, entry.compressedLength, entry.compressedHashCode,
                         bytes, why) &&
           store_.Store(entry, bytes, why);
      if (ok) {
        reporter.Succeeded(entry.name, uri, entry.length, entry.compressedLength);
      } else {
        Log::Warning(Str("[Update] '", entry.name, "' failed (try ", retry + 1, " of ", retries + 1, "): ", why));
        reporter.Failed(entry.name, uri, retry, retries, why);
      }
    }
    if (!ok) {
      Log::Warning(Str("[Update] '", entry.name, "' could not be downloaded; the resources stay as they were"));
      return finish(false);
    }
  }

  finish(Install(*latest));
}

bool HttpResourceUpdater::Install(const VersionList& latest) {
  // Every file is in place: the new set is the listed resources not served by the package.
  VersionList next;
  next.internalResourceVersion = latest.internalResourceVersion;
  for (const VersionListEntry& entry : latest.resources)
    if (store_.HasStored(entry, /*checkHash=*/false)) next.resources.push_back(entry);
  std::string why;
  if (!store_.Commit(next, why)) {
    Log::Warning(Str("[Update] the new version list cannot be written (", why, "); the resources stay as they were"));
    return false;
  }
  Paths::SetAssetOverrides(store_.Overrides(next));
  {
    std::lock_guard lock(stateMutex_);
    installed_ = next;
    latest_.reset();
  }
  toUpdate_.clear();
  checked_ = false;
  const int removed = store_.RemoveOthers(&next);
  Log::Info(Str("[Update] resource version ", next.internalResourceVersion, " installed: ", next.resources.size(),
                " downloaded resources in use, ", removed, " old files removed"));
  return true;
}

}  // namespace carvex
