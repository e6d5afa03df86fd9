#pragma once
// FetchWebTransport: the WebTransport of the browser build, over the browser's fetch. Requests
// answer through callbacks on the main thread (the page has no other), so Poll only hands over
// what has arrived. The rules are the desktop transport's: only http and https addresses, a
// status outside 200..299 is a failure, a body larger than the limit fails instead of filling
// memory.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "framework/misc/web_transport.h"

namespace carvex {

class FetchWebTransport final : public WebTransport {
 public:
  struct Options {
    /// Milliseconds a whole request may take (0: the service's own time-out decides).
    unsigned timeoutMilliseconds = 0;
    /// Response bodies larger than this many bytes fail.
    size_t maxResponseBytes = 16u << 20;
  };

  FetchWebTransport();
  explicit FetchWebTransport(Options options);
  ~FetchWebTransport() override;
  FetchWebTransport(const FetchWebTransport&) = delete;
  FetchWebTransport& operator=(const FetchWebTransport&) = delete;

  void Begin(int serialId, std::string_view uri, std::span<const uint8_t> postData) override;
  bool Poll(int serialId, WebResponse& response) override;
  void Abort(int serialId) override;

  /// What a finished fetch left for Poll; public for the callbacks in the .cpp file.
  struct Pending;

 private:
  Options options_;
  std::map<int, std::unique_ptr<Pending>> pending_;
};

}  // namespace carvex
