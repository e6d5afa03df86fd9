/*
 * Runs version list updates, resource checks and resource updates as queued steps, one at a time,
 * without blocking. Enqueue starts a step or parks it behind the busy one, and the step must end
 * in exactly one FinishStep, or those waiting never run. Steps that download hand a Transfer to
 * StartTransfer. Update then polls it, times it out, retries it or gives up, and reaches the step
 * again through the transfer's handlers. A resource update keeps its list and position in members,
 * and StartNextResource walks through them file by file.
 */
#include "framework/resource/polled_resource_updater.h"

#include <algorithm>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/quote.h"

namespace carvex {

// resources_ is built from options_, not from the moved-from parameter, which works because
// options_ is declared first in the class.
PolledResourceUpdater::PolledResourceUpdater(Options options, std::unique_ptr<WebTransport> transport)
    : options_(std::move(options)),
      resources_(options_.readWritePath, options_.packageResourceVersion),
      transport_(std::move(transport)) {
  // A negative count becomes 0, which still leaves the first try.
  options_.retryCount = std::max(options_.retryCount, 0);
}

PolledResourceUpdater::~PolledResourceUpdater() {
  // Between tries running is false and the transport has nothing to abort.
  if (transfer_ && transfer_->running && transport_) transport_->Abort(transfer_->serial);
}

void PolledResourceUpdater::InitResources(InitResourcesCompleteCallback onComplete) {
  if (onComplete) onComplete();
}

CheckVersionListResult PolledResourceUpdater::CheckVersionList(int latestInternalResourceVersion) {
  // This tests for equality, not for older: with local version 7 and latest 6 the answer is
  // NeedUpdate too.
  return InternalResourceVersion() == latestInternalResourceVersion ? CheckVersionListResult::Updated
                                                                    : CheckVersionListResult::NeedUpdate;
}

void PolledResourceUpdater::Enqueue(std::function<void()> step) {
  if (busy_) {
    waiting_.push_back(std::move(step));
    return;
  }
  busy_ = true;
  step();
}

// Ends the current step and starts the oldest waiting one before returning. The reset destroys the
// transfer's handlers, so a handler that gets here must be running from a copy. Members of the
// finished step may already belong to the next one afterwards.
void PolledResourceUpdater::FinishStep() {
  transfer_.reset();
  busy_ = false;
  if (waiting_.empty()) return;
  // The step leaves the queue before it runs, because it may finish at once and re-enter
  // FinishStep, which pops the next entry.
  std::function<void()> step = std::move(waiting_.front());
  waiting_.pop_front();
  busy_ = true;
  step();
}

void PolledResourceUpdater::StartTransfer(Transfer transfer) {
  // The transfer is in place before BeginTry, since onTry reads its retry count from transfer_.
  transfer_.emplace(std::move(transfer));
  BeginTry();
}

void PolledResourceUpdater::BeginTry() {
  Transfer& t = *transfer_;
  if (t.onTry) t.onTry();
  // A fresh serial per try keeps Poll and Abort from addressing an earlier one.
  t.serial = nextSerial_++;
  t.running = true;
  t.elapsed = 0.0;
  transport_->Begin(t.serial, t.uri, {});
}

void PolledResourceUpdater::Update(float realDeltaSeconds) {
  if (!transfer_) return;
  Transfer& t = *transfer_;
  if (!t.running) {
    // Counts down the pause between tries. A try begun here is first polled on the next call.
    t.wait -= realDeltaSeconds;
    if (t.wait <= 0.0f) BeginTry();
    return;
  }
  WebResponse response;
  // Polling comes before the time check, so an answer that is ready in the frame the limit would
  // pass still counts.
  if (!transport_->Poll(t.serial, response)) {
    t.elapsed += realDeltaSeconds;
    if (t.elapsed <= t.limit) return;
    // However slowly it trickles in, a try ends once its time is up.
    transport_->Abort(t.serial);
    response = WebResponse{false, {}, Str("the download took longer than ", t.limit, " s")};
  }
  // Cleared before the handlers run: onBody may begin the next transfer in this same storage, and
  // clearing the flag later would stop that one.
  t.running = false;
  // Received bytes are counted before they are checked, so a body that onBody then rejects is
  // included.
  if (response.success && options_.onBytesReceived)
    options_.onBytesReceived(static_cast<int64_t>(response.bytes.size()));
  std::string why = response.errorMessage;
  // The handlers run from copies: a handler that moves the update on replaces the transfer.
  if (response.success) {
    const auto onBody = t.onBody;
    // True means the step has moved on and t may be gone, so nothing below may touch it. False
    // must leave the transfer in place, with the reason in why.
    if (onBody(response.bytes, why)) return;
  }
  if (t.onTryFailed) t.onTryFailed(t.retry, why);
  if (t.retry < options_.retryCount) {
    ++t.retry;
    // The pause grows linearly: with a retryDelay of 2 s the retries wait 2, 4, then 6 s.
    t.wait = options_.retryDelay * static_cast<float>(t.retry);
    return;
  }
  // Copied: giving up may start the next step, which replaces the transfer.
  const auto giveUp = std::move(t.onGiveUp);
  giveUp(why);
}

void PolledResourceUpdater::UpdateVersionList(const VersionListInfo& info, std::string_view updatePrefixUri,
                                              UpdateVersionListCallbacks callbacks) {
  // The prefix is copied to a string because the step may run long after the caller's view has
  // expired.
  Enqueue([this, info, prefix = std::string(updatePrefixUri), callbacks = std::move(callbacks)] {
    const std::string uri = VersionListUri(prefix, info);
    const auto fail = [this, uri, callbacks](const std::string& why) {
      Log::Warning(Str("[Update] the version list '", Quote(uri), "' cannot be used: ", Quote(why, 1000)));
      if (callbacks.onFailure) callbacks.onFailure(uri, why);
      FinishStep();
    };
    // A bad address or announcement fails at once, without using up tries, since repeating the
    // download could not change it.
    if (!IsHttpAddress(prefix)) return fail(Str("the update address '", prefix, "' is not http or https"));
    if (std::string why; !CheckAnnouncedList(info, why)) return fail(why);
    Transfer t;
    t.uri = uri;
    t.limit = TransferTimeLimit(static_cast<uint64_t>(info.zipLength), options_.minimumSpeed, options_.timeAllowance);
    t.onBody = [this, info, uri, callbacks](const std::vector<uint8_t>& body, std::string& why) {
      std::string saved;
      if (!resources_.AcceptVersionList(body, info, saved, why)) return false;
      // The callback runs while the step is still busy, so an update call made from it is queued
      // and starts in FinishStep.
      if (callbacks.onSuccess) callbacks.onSuccess(saved, uri);
      FinishStep();
      return true;
    };
    t.onTryFailed = [this](int retry, const std::string& why) {
      // The last failure is not logged here because fail logs it.
      if (retry < options_.retryCount) Log::Warning(Str("[Update] the version list failed (", why, "); trying again"));
    };
    t.onGiveUp = fail;
    StartTransfer(std::move(t));
  });
}

void PolledResourceUpdater::CheckResources(CheckResourcesCompleteCallback onComplete) {
  Enqueue([this, onComplete = std::move(onComplete)] {
    const UpdatableResources::Check check = resources_.CheckResources();
    if (onComplete) onComplete(0, check.removed, check.count, check.length, check.compressedLength);
    FinishStep();
  });
}

void PolledResourceUpdater::UpdateResources(std::string_view updatePrefixUri, ResourceUpdateReporter& reporter,
                                            UpdateResourcesCompleteCallback onComplete) {
  Enqueue([this, prefix = std::string(updatePrefixUri), &reporter, onComplete = std::move(onComplete)] {
    if (!resources_.Checked()) resources_.CheckResources();
    prefix_ = prefix;
    reporter_ = &reporter;
    onUpdated_ = onComplete;
    // Without a newer list nothing is queued for download, and StartNextResource goes straight to
    // its finishing branch.
    toUpdate_ = resources_.HasNewerList() ? resources_.ToDownload() : std::vector<VersionListEntry>{};
    next_ = 0;
    if (!toUpdate_.empty() && !IsHttpAddress(prefix_)) {
      Log::Warning(Str("[Update] the update address '", prefix_, "' is not http or https; nothing is downloaded"));
      toUpdate_.clear();
      // Taken out before FinishStep, which may start a waiting update that overwrites onUpdated_.
      // The callback then runs last, when the updater is free or already on its next step.
      const UpdateResourcesCompleteCallback done = std::move(onUpdated_);
      FinishStep();
      if (done) done("", false);
      return;
    }
    StartNextResource();
  });
}

// Entered once per update and again after a stored file. It either finishes the update or starts
// one transfer for toUpdate_[next_].
void PolledResourceUpdater::StartNextResource() {
  // Files stored by an earlier try of this update that failed further on count at once.
  while (next_ < toUpdate_.size() && resources_.HasStored(toUpdate_[next_])) {
    const VersionListEntry& entry = toUpdate_[next_++];
    const std::string uri = ResourceUri(prefix_, entry);
    reporter_->Started(entry.name, uri, 0, entry.compressedLength, 0);
    reporter_->Succeeded(entry.name, uri, entry.length, entry.compressedLength);
  }
  if (next_ == toUpdate_.size()) {
    // Nothing newer announced, or every file in place: the new set (if any) is installed.
    const bool installed = resources_.InstallNewest();
    const UpdateResourcesCompleteCallback done = std::move(onUpdated_);
    FinishStep();
    if (done) done("", installed);
    return;
  }
  // Copied so that the handlers do not depend on toUpdate_, which a later update replaces.
  const VersionListEntry entry = toUpdate_[next_];
  Transfer t;
  t.uri = ResourceUri(prefix_, entry);
  t.limit = TransferTimeLimit(entry.compressedLength, options_.minimumSpeed, options_.timeAllowance);
  t.onTry = [this, entry, uri = t.uri] {
    reporter_->Started(entry.name, uri, 0, entry.compressedLength, transfer_ ? transfer_->retry : 0);
  };
  t.onBody = [this, entry, uri = t.uri](const std::vector<uint8_t>& body, std::string& why) {
    if (!resources_.StoreDownloaded(entry, body, why)) return false;
    reporter_->Progressed(entry.name, uri, static_cast<int64_t>(body.size()));
    reporter_->Succeeded(entry.name, uri, entry.length, entry.compressedLength);
    // next_ advances only after the file is stored, so a failed try repeats the same entry. The
    // call below replaces the transfer that owns this handler.
    ++next_;
    StartNextResource();
    return true;
  };
  t.onTryFailed = [this, entry, uri = t.uri](int retry, const std::string& why) {
    // retry counts from 0: with a retryCount of 2 the first failure reads "try 1 of 3".
    Log::Warning(Str("[Update] '", Quote(entry.name), "' failed (try ", retry + 1, " of ", options_.retryCount + 1, "): ", why));
    reporter_->Failed(entry.name, uri, retry, options_.retryCount, why);
  };
  // One file out of tries ends the whole update: later entries are not attempted and InstallNewest
  // is not called.
  t.onGiveUp = [this, entry](const std::string&) {
    Log::Warning(Str("[Update] '", Quote(entry.name), "' could not be downloaded; the resources stay as they were"));
    const UpdateResourcesCompleteCallback done = std::move(onUpdated_);
    FinishStep();
    if (done) done("", false);
  };
  StartTransfer(std::move(t));
}

}  // namespace carvex
