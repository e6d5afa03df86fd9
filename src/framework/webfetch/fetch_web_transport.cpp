/*
 * Runs web requests through Emscripten's fetch, holding each as an entry under its serial id until
 * it is polled or aborted. Begin stores the entry and passes its raw pointer along as userData;
 * Finish, called on success and on error alike, writes the outcome there and closes the fetch;
 * Poll moves the response out and drops the entry. Where an entry goes while its fetch still runs,
 * userData is cleared first, so a callback from then on cannot reach it.
 */
#include "framework/webfetch/fetch_web_transport.h"

#include <emscripten/fetch.h>

#include <cstring>

namespace carvex {

struct FetchWebTransport::Pending {
  // Non-null while the fetch runs; Finish clears it, which tells Abort and the destructor there is
  // nothing left to close.
  emscripten_fetch_t* fetch = nullptr;
  bool done = false;
  WebResponse response;
  std::string method;
  std::string uri;
  std::vector<uint8_t> body;  // the POST data must outlive the request
  size_t maxBytes = 0;
};

namespace {

bool IsHttpAddress(std::string_view uri) {
  return uri.rfind("http://", 0) == 0 || uri.rfind("https://", 0) == 0;
}

void Finish(emscripten_fetch_t* fetch) {
  auto* p = static_cast<FetchWebTransport::Pending*>(fetch->userData);
  if (!p) {
    emscripten_fetch_close(fetch);
    return;
  }
  const unsigned short status = fetch->status;
  if (status >= 200 && status <= 299) {
    // The whole body is in memory by now, so the limit decides whether it is copied. With the
    // default of 16777216 bytes, a body of exactly that size passes and one byte more fails.
    if (static_cast<size_t>(fetch->numBytes) > p->maxBytes) {
      p->response.success = false;
      p->response.errorMessage = "response larger than " + std::to_string(p->maxBytes) + " bytes";
    } else {
      p->response.success = true;
      p->response.bytes.assign(reinterpret_cast<const uint8_t*>(fetch->data),
                               reinterpret_cast<const uint8_t*>(fetch->data) + fetch->numBytes);
    }
  } else {
    p->response.success = false;
    p->response.errorMessage =
        status == 0 ? std::string("no answer (network error or refused)")
                    : "HTTP status " + std::to_string(status);
  }
  p->done = true;
  p->fetch = nullptr;
  emscripten_fetch_close(fetch);
}

}  // namespace

FetchWebTransport::FetchWebTransport() : FetchWebTransport(Options{}) {}
FetchWebTransport::FetchWebTransport(Options options) : options_(options) {}

FetchWebTransport::~FetchWebTransport() {
  for (auto& [id, p] : pending_) {
    if (p->fetch) {
      p->fetch->userData = nullptr;
      emscripten_fetch_close(p->fetch);  // closing a running fetch aborts it
    }
  }
}

void FetchWebTransport::Begin(int serialId, std::string_view uri,
                              std::span<const uint8_t> postData) {
  // A reused serial id gives up its earlier request, whose entry would otherwise be replaced while
  // its fetch still pointed at it.
  Abort(serialId);
  auto p = std::make_unique<Pending>();
  p->uri.assign(uri);
  p->maxBytes = options_.maxResponseBytes;
  if (!IsHttpAddress(uri)) {
    // Stored as already done, so the refusal reaches the caller through Poll like other failures.
    p->done = true;
    p->response.errorMessage = "only http and https addresses are fetched";
    pending_[serialId] = std::move(p);
    return;
  }
  p->method = postData.empty() ? "GET" : "POST";
  p->body.assign(postData.begin(), postData.end());

  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strncpy(attr.requestMethod, p->method.c_str(), sizeof attr.requestMethod - 1);
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.timeoutMSecs = options_.timeoutMilliseconds;
  attr.onsuccess = Finish;
  attr.onerror = Finish;
  attr.userData = p.get();
  if (!p->body.empty()) {
    attr.requestData = reinterpret_cast<const char*>(p->body.data());
    attr.requestDataSize = p->body.size();
  }
  // Moving the unique_ptr into the map leaves the entry at the same address, so raw and userData
  // stay valid.
  Pending* raw = p.get();
  pending_[serialId] = std::move(p);
  raw->fetch = emscripten_fetch(&attr, raw->uri.c_str());
  if (!raw->fetch && !raw->done) {
    raw->done = true;
    raw->response.errorMessage = "the browser refused the request";
  }
}

bool FetchWebTransport::Poll(int serialId, WebResponse& response) {
  auto it = pending_.find(serialId);
  // Answers true with an error, so a caller does not wait forever on an unknown id. A second Poll
  // after a finished one lands here too.
  if (it == pending_.end()) {
    response = WebResponse{};
    response.errorMessage = "no such request";
    return true;
  }
  if (!it->second->done) return false;
  response = std::move(it->second->response);
  pending_.erase(it);
  return true;
}

void FetchWebTransport::Abort(int serialId) {
  auto it = pending_.find(serialId);
  if (it == pending_.end()) return;
  if (it->second->fetch) {
    it->second->fetch->userData = nullptr;
    emscripten_fetch_close(it->second->fetch);
  }
  pending_.erase(it);
}

}  // namespace carvex
