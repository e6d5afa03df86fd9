#pragma once
// WebTransport: how the web request service carries a request out. The HTTP client plugs in
// here; tests plug in fakes. All calls come from the main thread; an implementation may work on
// its own threads in between.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace carvex {

/// The outcome of one request.
struct WebResponse {
  bool success = false;
  std::vector<uint8_t> bytes;  ///< the response body (success only)
  std::string errorMessage;    ///< why it failed (failure only)
};

class WebTransport {
 public:
  virtual ~WebTransport() = default;
  /// Starts fetching `uri`: a GET, or a POST of `postData` when it is not empty.
  virtual void Begin(int serialId, std::string_view uri, std::span<const uint8_t> postData) = 0;
  /// Called every frame for a begun request until it answers true: finished, `response` filled.
  virtual bool Poll(int serialId, WebResponse& response) = 0;
  /// Gives a begun request up (removed, timed out, or the service is going away).
  virtual void Abort(int serialId) = 0;
};

}  // namespace carvex
