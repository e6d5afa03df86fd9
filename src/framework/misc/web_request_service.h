#pragma once
// WebRequestService: a queue of web requests, run a few at a time through the installed
// WebTransport. Each request ends with a WebRequestSucceededEvent or WebRequestFailedEvent fired
// through the world's EventPool, carrying the user data given when it was queued. Without a
// transport every request fails with a message saying so.

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/misc/web_transport.h"
#include "framework/registry/framework_component.h"

namespace carvex {

class WebRequestService : public FrameworkComponent {
 public:
  WebRequestService();
  ~WebRequestService() override;

  /// Requests running at the same time at most (scene data; at least 1 is used).
  int concurrentRequests = 1;
  /// Wall-clock seconds a running request may take before it fails as timed out (scene data).
  float timeout = 30.0f;

  /// Installs how requests are carried out (owned); requests already running keep the old one
  /// until they end.
  void SetTransport(std::unique_ptr<WebTransport> transport);
  WebTransport* Transport() const { return transport_.get(); }

  /// Queues a request for `uri` (a POST of `postData` when not empty) and returns its serial id
  /// (from 1). Higher `priority` starts first; equal priorities start in queueing order. An empty
  /// address is logged and answers 0 (nothing queued).
  int AddWebRequest(std::string_view uri, std::any userData = {}, std::vector<uint8_t> postData = {},
                    int priority = 0);
  /// Drops a waiting or running request; no event follows. True when it was found.
  bool RemoveWebRequest(int serialId);
  size_t WaitingCount() const { return waiting_.size(); }
  size_t RunningCount() const { return running_.size(); }

 protected:
  /// Polls running requests, fires the events of finished ones, then starts waiting ones.
  void OnFrame(float dt) override;
  void OnUnregistering() override;

 private:
  struct Task {
    int serialId = 0;
    std::string uri;
    std::vector<uint8_t> postData;
    std::any userData;
    int priority = 0;
    double startedAt = 0.0;  ///< wall-clock seconds when it began
    std::shared_ptr<WebTransport> transport;  ///< the transport it began on
  };
  void Finish(Task& task, const WebResponse& response);
  void AbortAll();

  std::shared_ptr<WebTransport> transport_;
  std::vector<Task> waiting_;
  std::vector<Task> running_;
  WebResponse response_;  ///< reused for every poll
  int nextSerialId_ = 1;
};

}  // namespace carvex
