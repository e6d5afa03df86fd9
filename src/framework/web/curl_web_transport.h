#pragma once
// CurlWebTransport: the WebTransport of the web request service, over libcurl. Transfers run on
// one worker thread of its own (a curl multi handle, so several run at once); Poll hands the
// finished ones to the service on the main thread, which fires the request events from its frame
// update — nothing reaches game code from the worker. An HTTP status outside 200..299 (a 404) is
// a failure, as is a refused connection or a transfer that outlives its time-out. libcurl is
// loaded and the worker started by the first request; without libcurl every request fails with
// the loader's reason.
//
//   service.SetTransport(std::make_unique<CurlWebTransport>());

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "framework/misc/web_transport.h"

namespace carvex {

class CurlWebTransport final : public WebTransport {
 public:
  struct Options {
    /// Seconds to wait for the connection to be made.
    float connectTimeout = 10.0f;
    /// Seconds a whole transfer may take; 0 leaves the limit to the service's own time-out.
    float transferTimeout = 0.0f;
    /// Response bodies larger than this many bytes fail instead of filling memory.
    size_t maxResponseBytes = 16u << 20;
    /// Redirects followed at most (0: none).
    int maxRedirects = 5;
    std::string userAgent = "Carvex/0.1";
  };

  /// What one transfer may do beyond the transport's options (downloads of known size).
  struct Request {
    /// A body larger than this fails (0: `maxResponseBytes`): one that announces more fails
    /// before it arrives, one that sends more is cut off at the limit.
    size_t maxBytes = 0;
    /// On the worker thread, as bytes arrive: the body's bytes so far.
    std::function<void(size_t received)> onProgress;
    /// On the worker thread, once the transfer has finished and Poll will answer it. Not called
    /// for an aborted transfer.
    std::function<void()> onFinished;
    /// Seconds without a byte arriving after which the transfer fails (0: no limit).
    float stallTimeout = 0.0f;
    /// Seconds the whole transfer may take (0: the transport's `transferTimeout`).
    float timeLimit = 0.0f;
  };

  CurlWebTransport();
  explicit CurlWebTransport(Options options);
  /// Stops the worker; transfers still running are given up.
  ~CurlWebTransport() override;
  CurlWebTransport(const CurlWebTransport&) = delete;
  CurlWebTransport& operator=(const CurlWebTransport&) = delete;

  /// Hands the request to the worker: a GET, or a POST of `postData` when not empty. Only http
  /// and https addresses are fetched.
  void Begin(int serialId, std::string_view uri, std::span<const uint8_t> postData) override;
  /// A GET of `uri` with the limits and reports of `request`. Callable from any thread.
  void Begin(int serialId, std::string_view uri, Request request);
  /// True, with `response` filled, once the request has finished.
  bool Poll(int serialId, WebResponse& response) override;
  /// Gives the request up; it will not be polled again.
  void Abort(int serialId) override;

  /// Transfers begun and not yet polled or aborted (for tests and summaries).
  size_t ActiveCount() const;

 private:
  class Worker;
  Worker& EnsureWorker();

  Options options_;
  std::once_flag workerMade_;
  std::atomic<Worker*> worker_{nullptr};  ///< owned; made by the first Begin, from any thread
};

}  // namespace carvex
