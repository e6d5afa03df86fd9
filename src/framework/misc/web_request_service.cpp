/*
 * Moves each request from a waiting list to a running list and out again as an event. OnFrame
 * polls the running requests first, so slots freed in a frame are refilled in the same frame, and
 * a request begun there is first polled on the next one. Requests dropped by RemoveWebRequest or
 * AbortAll skip Finish and so fire nothing.
 */
#include "framework/misc/web_request_service.h"

#include <algorithm>
#include <chrono>

#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "framework/event/event_pool.h"
#include "framework/event/web_request_events.h"
#include "framework/registry/component_registry.h"

namespace carvex {

WebRequestService::WebRequestService() = default;

WebRequestService::~WebRequestService() { AbortAll(); }

void WebRequestService::SetTransport(std::unique_ptr<WebTransport> transport) {
  transport_ = std::move(transport);
}

int WebRequestService::AddWebRequest(std::string_view uri, std::any userData,
                                     std::vector<uint8_t> postData, int priority) {
  if (uri.empty()) {
    Log::Error("WebRequestService: a web request needs an address; nothing queued");
    return 0;
  }
  const int serialId = nextSerialId_++;
  Task task;
  task.serialId = serialId;
  task.uri = std::string(uri);
  task.postData = std::move(postData);
  task.userData = std::move(userData);
  task.priority = priority;
  // Keep `waiting_` sorted: higher priority first, queueing order within a priority.
  auto at = std::find_if(waiting_.begin(), waiting_.end(),
                         [&](const Task& t) { return t.priority < priority; });
  // The insert goes before the first task of lower priority: with 5, 2, 2 waiting, a new 3 lands
  // after the 5 and a new 2 goes last.
  waiting_.insert(at, std::move(task));
  return serialId;
}

bool WebRequestService::RemoveWebRequest(int serialId) {
  auto match = [&](const Task& t) { return t.serialId == serialId; };
  if (std::erase_if(waiting_, match) > 0) return true;
  auto it = std::find_if(running_.begin(), running_.end(), match);
  if (it == running_.end()) return false;
  // Aborts on the task's own transport, which may differ from the installed one after
  // SetTransport.
  if (it->transport) it->transport->Abort(serialId);
  running_.erase(it);
  return true;
}

void WebRequestService::Finish(Task& task, const WebResponse& response) {
  EventPool* events = ComponentRegistry::Of(GetWorld()).Get<EventPool>();
  if (!events) {
    Log::Warning(Str("WebRequestService: no event pool; the result of '", task.uri, "' is dropped"));
    return;
  }
  if (response.success) {
    events->Fire(this, WebRequestSucceededEvent::Create(task.serialId, task.uri, response.bytes,
                                                        task.userData));
  } else {
    events->Fire(this, WebRequestFailedEvent::Create(task.serialId, task.uri,
                                                     response.errorMessage, task.userData));
  }
}

namespace {
// Transfers take wall-clock time whatever pace the frames run at (a headless run steps far
// faster than real time), so time-outs are measured on the steady clock.
double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

void WebRequestService::OnFrame(float dt) {
  (void)dt;
  const double now = WallSeconds();
  for (size_t i = 0; i < running_.size();) {
    Task& task = running_[i];
    // The response is shared by all polls, so what an earlier request left in it must be wiped
    // first.
    response_.success = false;
    response_.bytes.clear();
    response_.errorMessage.clear();
    bool done = task.transport->Poll(task.serialId, response_);
    // The time-out is checked only after the poll, so a response that is ready on the very frame
    // the limit passes still counts as an answer.
    if (!done && now - task.startedAt >= timeout) {
      task.transport->Abort(task.serialId);
      response_.success = false;
      response_.errorMessage = Str("timed out after ", timeout, " s");
      done = true;
    }
    if (!done) {
      ++i;
      continue;
    }
    // The task is moved out before the erase, which would otherwise destroy the data Finish needs.
    // `i` stays as it is, because the next task slides into its place.
    Task finished = std::move(task);
    running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(i));
    Finish(finished, response_);
  }

  // The clamp comes before the cast, since a negative setting turned into size_t would become a
  // huge limit.
  const size_t slots = static_cast<size_t>(std::max(concurrentRequests, 1));
  while (!waiting_.empty() && running_.size() < slots) {
    Task task = std::move(waiting_.front());
    waiting_.erase(waiting_.begin());
    if (!transport_) {
      WebResponse failed;
      failed.errorMessage = "no web transport is installed";
      Finish(task, failed);
      // A failed task takes no slot, so without a transport this loop drains the whole queue in
      // one frame.
      continue;
    }
    // The task's share of the transport keeps it alive if SetTransport replaces it midway.
    task.transport = transport_;
    task.startedAt = now;
    running_.push_back(std::move(task));
    // `task` has been moved from, so Begin must take its arguments from the stored copy.
    Task& started = running_.back();
    started.transport->Begin(started.serialId, started.uri, started.postData);
  }
}

void WebRequestService::AbortAll() {
  for (Task& t : running_)
    if (t.transport) t.transport->Abort(t.serialId);
  running_.clear();
  waiting_.clear();
}

void WebRequestService::OnUnregistering() { AbortAll(); }

}  // namespace carvex
