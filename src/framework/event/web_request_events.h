#pragma once
// Events of the web request service: a request got its response, or failed. Both carry the user
// data given when the request was queued.

#include <any>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/event/event_args.h"

namespace carvex {

/// A web request finished with a response.
class WebRequestSucceededEvent final : public TypedEventArgs<WebRequestSucceededEvent> {
 public:
  static WebRequestSucceededEvent* Create(int serialId, std::string_view uri,
                                          std::span<const uint8_t> responseBytes,
                                          const std::any& userData) {
    WebRequestSucceededEvent* e = AcquireBlank();
    e->SerialId = serialId;
    e->Uri.assign(uri);
    e->ResponseBytes.assign(responseBytes.begin(), responseBytes.end());
    e->UserData = userData;
    return e;
  }
  void Clear() override {
    EventArgs::Clear();
    SerialId = 0;
    Uri.clear();
    ResponseBytes.clear();
  }

  int SerialId = 0;                    ///< the id AddWebRequest returned
  std::string Uri;                     ///< the address requested
  std::vector<uint8_t> ResponseBytes;  ///< the response body as received
};

/// A web request failed (no connection, an error status, a time-out).
class WebRequestFailedEvent final : public TypedEventArgs<WebRequestFailedEvent> {
 public:
  static WebRequestFailedEvent* Create(int serialId, std::string_view uri,
                                       std::string_view errorMessage, const std::any& userData) {
    WebRequestFailedEvent* e = AcquireBlank();
    e->SerialId = serialId;
    e->Uri.assign(uri);
    e->ErrorMessage.assign(errorMessage);
    e->UserData = userData;
    return e;
  }
  void Clear() override {
    EventArgs::Clear();
    SerialId = 0;
    Uri.clear();
    ErrorMessage.clear();
  }

  int SerialId = 0;
  std::string Uri;
  std::string ErrorMessage;
};

}  // namespace carvex
