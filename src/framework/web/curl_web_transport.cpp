/*
 * Runs web requests on one worker thread that drives a curl multi handle, with curl's functions
 * looked up at run time. Begin puts a transfer in a queue and wakes the thread, which starts it,
 * collects its body and files a response under the serial id, where Poll picks it up. The set of
 * active ids ties the two sides together: a result whose id has left the set through Abort is
 * dropped. The queues, results and callbacks are shared under one mutex, while the easy handles
 * are used by the thread and, after it is joined, by the destructor.
 */
#include "framework/web/curl_web_transport.h"

// Only curl's declarations: the library is loaded at the first request (LoadCurl), so runs that
// never fetch anything do not map it and the two dozen libraries it needs.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/log.h"

namespace carvex {
namespace {

// This list is expanded twice, once into the pointer fields of CurlApi and once into the dlsym
// lookups, so a function called through CURL_FN has to be named here. For example, curl_easy_init
// yields the field p_curl_easy_init.
#define CARVEX_CURL_FUNCTIONS(X) \
  X(curl_global_init)             \
  X(curl_easy_strerror)           \
  X(curl_easy_init)               \
  X(curl_easy_setopt)             \
  X(curl_easy_getinfo)            \
  X(curl_easy_cleanup)            \
  X(curl_multi_init)              \
  X(curl_multi_add_handle)        \
  X(curl_multi_remove_handle)     \
  X(curl_multi_perform)           \
  X(curl_multi_poll)              \
  X(curl_multi_wakeup)            \
  X(curl_multi_info_read)         \
  X(curl_multi_cleanup)

struct CurlApi {
// decltype takes the signature from curl's header without evaluating the name, so the program
// needs no link-time reference to the symbol.
#define CARVEX_CURL_POINTER(name) decltype(&::name) p_##name = nullptr;
  CARVEX_CURL_FUNCTIONS(CARVEX_CURL_POINTER)
#undef CARVEX_CURL_POINTER
};

CurlApi gCurl;
#define CURL_FN(name) (gCurl.p_##name)

std::once_flag gCurlInit;
bool gCurlReady = false;
std::string gCurlError;

// Loads libcurl and runs curl_global_init (which is not thread-safe) once; every transport's
// worker goes through here first. False, with the reason in gCurlError, when the library or one
// of its functions is missing or it does not initialise.
bool InitCurlOnce() {
  std::call_once(gCurlInit, [] {
    // The handle is not closed after a successful load, because the pointers in gCurl must stay
    // valid for as long as a worker can call them.
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      const char* why = dlerror();
      gCurlError = Str("libcurl.so.4 cannot be loaded (", why ? why : "unknown reason", ")");
      return;
    }
    bool complete = true;
// A missing function does not stop the lookups, so when several are missing gCurlError names the
// last one in list order.
#define CARVEX_CURL_LOAD(name)                                                      \
  gCurl.p_##name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));      \
  if (!gCurl.p_##name) {                                                            \
    complete = false;                                                               \
    gCurlError = "libcurl.so.4 has no " #name;                                      \
  }
    CARVEX_CURL_FUNCTIONS(CARVEX_CURL_LOAD)
#undef CARVEX_CURL_LOAD
    if (!complete) return;
    const CURLcode result = CURL_FN(curl_global_init)(CURL_GLOBAL_DEFAULT);
    if (result != CURLE_OK) {
      gCurlError = Str("curl_global_init failed: ", CURL_FN(curl_easy_strerror)(result));
      return;
    }
    gCurlReady = true;
  });
  return gCurlReady;
}

long Millis(float seconds) { return seconds > 0.0f ? static_cast<long>(seconds * 1000.0f) : 0L; }

}  // namespace

// Owns the curl multi handle and the thread that drives it. The main thread only touches the
// queues under mutex_ and wakes the thread up; the curl handles belong to the thread.
class CurlWebTransport::Worker {
 public:
  explicit Worker(Options options) : options_(std::move(options)) {
    if (!InitCurlOnce()) {
      startError_ = gCurlError;
      Log::Error(Str("[Web] ", startError_, "; every web request will fail"));
      return;
    }
    multi_ = CURL_FN(curl_multi_init)();
    if (!multi_) {
      startError_ = "curl_multi_init failed";
      Log::Error("[Web] curl_multi_init failed; every web request will fail");
      return;
    }
    // Started last, once multi_ is set, because Run uses multi_ without taking the mutex.
    thread_ = std::thread([this] { Run(); });
  }

  ~Worker() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    if (multi_) CURL_FN(curl_multi_wakeup)(multi_);
    if (thread_.joinable()) thread_.join();
    // The thread has been joined, so its handles may be used here. Easy handles leave the multi
    // handle and are cleaned up before the multi handle itself, the order libcurl asks for.
    for (auto& [id, transfer] : running_) {
      CURL_FN(curl_multi_remove_handle)(multi_, transfer->easy);
      CURL_FN(curl_easy_cleanup)(transfer->easy);
    }
    running_.clear();
    if (multi_) CURL_FN(curl_multi_cleanup)(multi_);
  }

  void Begin(int serialId, std::string_view uri, std::span<const uint8_t> postData, Request request) {
    // The address and post data are copied because the caller's views need not outlive this call,
    // while the transfer runs later on the other thread.
    auto transfer = std::make_unique<Transfer>();
    transfer->id = serialId;
    transfer->uri.assign(uri);
    transfer->post.assign(postData.begin(), postData.end());
    transfer->maxBytes = request.maxBytes > 0 ? request.maxBytes : options_.maxResponseBytes;
    transfer->stallTimeout = request.stallTimeout;
    transfer->timeLimit = request.timeLimit > 0.0f ? request.timeLimit : options_.transferTimeout;
    transfer->onProgress = std::move(request.onProgress);
    std::function<void()> finished;
    {
      std::lock_guard lock(mutex_);
      // The id and its callback are recorded under the same lock that queues the transfer. If the
      // thread could see the transfer first, Finish might find the id inactive and drop the
      // result, or miss the callback.
      active_.insert(serialId);
      if (request.onFinished) onFinished_[serialId] = std::move(request.onFinished);
      if (!multi_) {
        done_[serialId] = WebResponse{false, {}, Str("the HTTP client could not start: ", startError_)};
        finished = TakeFinished(serialId);
      } else {
        incoming_.push_back(std::move(transfer));
      }
    }
    // Called after the lock is released, since a callback that calls Poll or Abort would otherwise
    // block on the mutex its own thread holds. Without a multi handle it runs right here, on the
    // thread that called Begin.
    if (finished) finished();
    else CURL_FN(curl_multi_wakeup)(multi_);
  }

  bool Poll(int serialId, WebResponse& response) {
    std::lock_guard lock(mutex_);
    const auto it = done_.find(serialId);
    if (it == done_.end()) return false;
    // Taking the response also retires the id, so a second Poll for the same request returns
    // false. A Poll that returns false leaves `response` untouched.
    response = std::move(it->second);
    done_.erase(it);
    active_.erase(serialId);
    return true;
  }

  void Abort(int serialId) {
    {
      std::lock_guard lock(mutex_);
      if (active_.erase(serialId) == 0) return;
      done_.erase(serialId);
      onFinished_.erase(serialId);
      const size_t before = incoming_.size();
      std::erase_if(incoming_, [&](const std::unique_ptr<Transfer>& t) { return t->id == serialId; });
      // A transfer still in the queue is simply erased. If nothing was erased, the thread has
      // already taken it, and only the thread may touch its curl handle, so the id is passed on
      // through aborts_. An id that has finished meanwhile does no harm there, as Remove ignores
      // ids it does not find.
      if (incoming_.size() != before || !multi_) return;
      aborts_.push_back(serialId);
    }
    CURL_FN(curl_multi_wakeup)(multi_);
  }

  size_t ActiveCount() const {
    std::lock_guard lock(mutex_);
    return active_.size();
  }

 private:
  struct Transfer {
    int id = 0;
    CURL* easy = nullptr;
    std::string uri;
    std::vector<uint8_t> post;
    std::vector<uint8_t> body;
    size_t maxBytes = 0;
    float stallTimeout = 0.0f;
    float timeLimit = 0.0f;
    std::function<void(size_t)> onProgress;
    bool tooLarge = false;
    char error[CURL_ERROR_SIZE] = {};
  };

  static size_t Write(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    // A body of exactly maxBytes still fits. With a limit of 100 and 80 bytes stored, a chunk of
    // 20 is accepted, but one of 30 is refused whole and the body stays at 80.
    if (transfer->body.size() + bytes > transfer->maxBytes) {
      transfer->tooLarge = true;
      return 0;  // makes curl stop this transfer with a write error
    }
    transfer->body.insert(transfer->body.end(), data, data + bytes);
    if (transfer->onProgress) transfer->onProgress(transfer->body.size());
    return bytes;
  }

  // False leaves t.easy either null or created but not added to the multi handle; the caller
  // cleans it up. Curl keeps pointers into `t` (error buffer, post data, write target), so the
  // Transfer must stay at its address until its easy handle is cleaned up.
  bool Start(Transfer& t) {
    t.easy = CURL_FN(curl_easy_init)();
    if (!t.easy) return false;
    CURL* e = t.easy;
    CURL_FN(curl_easy_setopt)(e, CURLOPT_URL, t.uri.c_str());
    CURL_FN(curl_easy_setopt)(e, CURLOPT_PROTOCOLS_STR, "http,https");
    CURL_FN(curl_easy_setopt)(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // With redirects off, a 302 counts as a completed transfer and Result reports it as "HTTP
    // 302".
    CURL_FN(curl_easy_setopt)(e, CURLOPT_FOLLOWLOCATION, options_.maxRedirects > 0 ? 1L : 0L);
    CURL_FN(curl_easy_setopt)(e, CURLOPT_MAXREDIRS, static_cast<long>(std::max(options_.maxRedirects, 0)));
    CURL_FN(curl_easy_setopt)(e, CURLOPT_CONNECTTIMEOUT_MS, Millis(options_.connectTimeout));
    CURL_FN(curl_easy_setopt)(e, CURLOPT_TIMEOUT_MS, Millis(t.timeLimit));
    CURL_FN(curl_easy_setopt)(e, CURLOPT_NOSIGNAL, 1L);  // no SIGALRM from a worker thread
    CURL_FN(curl_easy_setopt)(e, CURLOPT_USERAGENT, options_.userAgent.c_str());
    CURL_FN(curl_easy_setopt)(e, CURLOPT_ACCEPT_ENCODING, "");
    // A body announced larger than the limit fails before it arrives.
    CURL_FN(curl_easy_setopt)(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.maxBytes));
    if (t.stallTimeout > 0.0f) {
      CURL_FN(curl_easy_setopt)(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
      // Curl takes whole seconds and 0 would switch the check off, so the value is rounded and
      // kept at 1 or more: 2.6 becomes 3, 0.2 becomes 1.
      CURL_FN(curl_easy_setopt)(e, CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>(t.stallTimeout + 0.5f)));
    }
    CURL_FN(curl_easy_setopt)(e, CURLOPT_WRITEFUNCTION, &Worker::Write);
    CURL_FN(curl_easy_setopt)(e, CURLOPT_WRITEDATA, &t);
    CURL_FN(curl_easy_setopt)(e, CURLOPT_ERRORBUFFER, t.error);
    CURL_FN(curl_easy_setopt)(e, CURLOPT_PRIVATE, &t);
    if (!t.post.empty()) {
      CURL_FN(curl_easy_setopt)(e, CURLOPT_POST, 1L);
      CURL_FN(curl_easy_setopt)(e, CURLOPT_POSTFIELDS, t.post.data());
      CURL_FN(curl_easy_setopt)(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.post.size()));
    }
    return CURL_FN(curl_multi_add_handle)(multi_, e) == CURLM_OK;
  }

  WebResponse Result(Transfer& t, CURLcode code) const {
    WebResponse response;
    if (code != CURLE_OK) {
      // Tested first because a refusal by Write reaches here as a general write error, whose text
      // would not mention the size limit.
      if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        response.errorMessage = Str("the response is larger than ", t.maxBytes, " bytes");
      else if (t.error[0] != '\0') response.errorMessage = Str(CURL_FN(curl_easy_strerror)(code), ": ", t.error);
      else response.errorMessage = CURL_FN(curl_easy_strerror)(code);
      return response;
    }
    long status = 0;
    CURL_FN(curl_easy_getinfo)(t.easy, CURLINFO_RESPONSE_CODE, &status);
    // Curl reports CURLE_OK for a 404 too, since the transfer itself worked, so the status has to
    // be checked separately.
    if (status < 200 || status > 299) {
      response.errorMessage = Str("HTTP ", status);
      return response;
    }
    response.success = true;
    // Moves the body out, so this can be called once per transfer, before Remove destroys it.
    response.bytes = std::move(t.body);
    return response;
  }

  void Finish(int id, WebResponse response) {
    std::function<void()> finished;
    {
      std::lock_guard lock(mutex_);
      if (!active_.contains(id)) return;  // an aborted request stays quiet
      done_[id] = std::move(response);
      finished = TakeFinished(id);
    }
    if (finished) finished();
  }

  // Under mutex_.
  std::function<void()> TakeFinished(int id) {
    const auto it = onFinished_.find(id);
    if (it == onFinished_.end()) return {};
    std::function<void()> finished = std::move(it->second);
    onFinished_.erase(it);
    return finished;
  }

  void Remove(int id) {
    const auto it = running_.find(id);
    if (it == running_.end()) return;
    CURL_FN(curl_multi_remove_handle)(multi_, it->second->easy);
    CURL_FN(curl_easy_cleanup)(it->second->easy);
    running_.erase(it);
  }

  void Run() {
    std::vector<std::unique_ptr<Transfer>> starting;
    std::vector<int> aborting;
    while (true) {
      {
        std::lock_guard lock(mutex_);
        if (stop_) return;
        // Swapping empties the shared queues in one short lock, so Begin and Abort do not wait
        // while handles are set up. An abort that arrives after the swap is handled in the next
        // round.
        starting.swap(incoming_);
        aborting.swap(aborts_);
      }
      for (int id : aborting) Remove(id);
      aborting.clear();
      for (auto& transfer : starting) {
        const int id = transfer->id;
        if (!Start(*transfer)) {
          // The handle goes before its Transfer, which `starting` still owns until the clear
          // below.
          if (transfer->easy) CURL_FN(curl_easy_cleanup)(transfer->easy);
          Finish(id, WebResponse{false, {}, "the HTTP client could not start the request"});
          continue;
        }
        running_[id] = std::move(transfer);
      }
      starting.clear();

      int stillRunning = 0;
      CURL_FN(curl_multi_perform)(multi_, &stillRunning);
      int left = 0;
      while (CURLMsg* message = CURL_FN(curl_multi_info_read)(multi_, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        Transfer* transfer = nullptr;
        CURL_FN(curl_easy_getinfo)(message->easy_handle, CURLINFO_PRIVATE, &transfer);
        if (!transfer) continue;
        // Copied because Remove destroys the transfer. The result is also read from `message`
        // before Remove, as curl's message does not survive removing its handle.
        const int id = transfer->id;
        Finish(id, Result(*transfer, message->data.result));
        Remove(id);
      }
      // Sleeps until a socket is ready, a timer is due, or Begin/Abort/stop wakes it.
      CURL_FN(curl_multi_poll)(multi_, nullptr, 0, 1000, nullptr);
    }
  }

  Options options_;
  // Set in the constructor before the thread starts and not changed afterwards, so it is read
  // without the mutex.
  CURLM* multi_ = nullptr;
  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<Transfer>> incoming_;  ///< begun, not yet started; under mutex_
  std::vector<int> aborts_;                          ///< running ones to give up; under mutex_
  std::unordered_map<int, WebResponse> done_;        ///< finished, not yet polled; under mutex_
  std::unordered_set<int> active_;                   ///< begun, not yet polled or aborted; under mutex_
  std::unordered_map<int, std::function<void()>> onFinished_;  ///< under mutex_
  bool stop_ = false;                                ///< under mutex_
  // Held by pointer so that a Transfer keeps its address when the map grows.
  std::unordered_map<int, std::unique_ptr<Transfer>> running_;  ///< the thread's own
  std::string startError_;  ///< why there is no multi handle
  std::thread thread_;
};

CurlWebTransport::CurlWebTransport() : CurlWebTransport(Options{}) {}

CurlWebTransport::CurlWebTransport(Options options) : options_(std::move(options)) {}

// Waits for the worker thread to end; if no request was ever begun the pointer is null and delete
// does nothing.
CurlWebTransport::~CurlWebTransport() { delete worker_.load(); }

CurlWebTransport::Worker& CurlWebTransport::EnsureWorker() {
  // Made at the first request: libcurl is loaded and its thread started only by runs that fetch.
  std::call_once(workerMade_, [this] { worker_.store(new Worker(options_)); });
  return *worker_.load();
}

void CurlWebTransport::Begin(int serialId, std::string_view uri, std::span<const uint8_t> postData) {
  EnsureWorker().Begin(serialId, uri, postData, Request{});
}

void CurlWebTransport::Begin(int serialId, std::string_view uri, Request request) {
  EnsureWorker().Begin(serialId, uri, {}, std::move(request));
}

bool CurlWebTransport::Poll(int serialId, WebResponse& response) {
  // Poll, Abort and ActiveCount do not create the worker: before the first Begin there is nothing
  // to report or cancel.
  Worker* worker = worker_.load();
  return worker && worker->Poll(serialId, response);
}

void CurlWebTransport::Abort(int serialId) {
  if (Worker* worker = worker_.load()) worker->Abort(serialId);
}

size_t CurlWebTransport::ActiveCount() const {
  const Worker* worker = worker_.load();
  return worker ? worker->ActiveCount() : 0;
}

}  // namespace carvex
