#include "framework/web/curl_web_transport.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/log.h"

namespace carvex {
namespace {

std::once_flag gCurlInit;

void InitCurlOnce() {
  // curl_global_init is not thread-safe; every transport goes through here first.
  std::call_once(gCurlInit, [] {
    const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (result != CURLE_OK) Log::Error(Str("[Web] curl_global_init failed: ", curl_easy_strerror(result)));
  });
}

long Millis(float seconds) { return seconds > 0.0f ? static_cast<long>(seconds * 1000.0f) : 0L; }

}  // namespace

// Owns the curl multi handle and the thread that drives it. The main thread only touches the
// queues under mutex_ and wakes the thread up; the curl handles belong to the thread.
class CurlWebTransport::Worker {
 public:
  explicit Worker(Options options) : options_(std::move(options)) {
    InitCurlOnce();
    multi_ = curl_multi_init();
    if (!multi_) {
      Log::Error("[Web] curl_multi_init failed; every web request will fail");
      return;
    }
    thread_ = std::thread([this] { Run(); });
  }

  ~Worker() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    if (multi_) curl_multi_wakeup(multi_);
    if (thread_.joinable()) thread_.join();
    for (auto& [id, transfer] : running_) {
      curl_multi_remove_handle(multi_, transfer->easy);
      curl_easy_cleanup(transfer->easy);
    }
    running_.clear();
    if (multi_) curl_multi_cleanup(multi_);
  }

  void Begin(int serialId, std::string_view uri, std::span<const uint8_t> postData, Request request) {
    auto transfer = std::make_unique<Transfer>();
    transfer->id = serialId;
    transfer->uri.assign(uri);
    transfer->post.assign(postData.begin(), postData.end());
    transfer->maxBytes = request.maxBytes > 0 ? request.maxBytes : options_.maxResponseBytes;
    transfer->stallTimeout = request.stallTimeout;
    transfer->onProgress = std::move(request.onProgress);
    std::function<void()> finished;
    {
      std::lock_guard lock(mutex_);
      active_.insert(serialId);
      if (request.onFinished) onFinished_[serialId] = std::move(request.onFinished);
      if (!multi_) {
        done_[serialId] = WebResponse{false, {}, "the HTTP client could not start"};
        finished = TakeFinished(serialId);
      } else {
        incoming_.push_back(std::move(transfer));
      }
    }
    if (finished) finished();
    else curl_multi_wakeup(multi_);
  }

  bool Poll(int serialId, WebResponse& response) {
    std::lock_guard lock(mutex_);
    const auto it = done_.find(serialId);
    if (it == done_.end()) return false;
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
      if (incoming_.size() != before || !multi_) return;
      aborts_.push_back(serialId);
    }
    curl_multi_wakeup(multi_);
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
    std::function<void(size_t)> onProgress;
    bool tooLarge = false;
    char error[CURL_ERROR_SIZE] = {};
  };

  static size_t Write(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (transfer->body.size() + bytes > transfer->maxBytes) {
      transfer->tooLarge = true;
      return 0;  // makes curl stop this transfer with a write error
    }
    transfer->body.insert(transfer->body.end(), data, data + bytes);
    if (transfer->onProgress) transfer->onProgress(transfer->body.size());
    return bytes;
  }

  bool Start(Transfer& t) {
    t.easy = curl_easy_init();
    if (!t.easy) return false;
    CURL* e = t.easy;
    curl_easy_setopt(e, CURLOPT_URL, t.uri.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, options_.maxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(std::max(options_.maxRedirects, 0)));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, Millis(options_.connectTimeout));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, Millis(options_.transferTimeout));
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);  // no SIGALRM from a worker thread
    curl_easy_setopt(e, CURLOPT_USERAGENT, options_.userAgent.c_str());
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    // A body announced larger than the limit fails before it arrives.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.maxBytes));
    if (t.stallTimeout > 0.0f) {
      curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
      curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>(t.stallTimeout + 0.5f)));
    }
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Worker::Write);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.error);
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    if (!t.post.empty()) {
      curl_easy_setopt(e, CURLOPT_POST, 1L);
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.post.data());
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.post.size()));
    }
    return curl_multi_add_handle(multi_, e) == CURLM_OK;
  }

  WebResponse Result(Transfer& t, CURLcode code) const {
    WebResponse response;
    if (code != CURLE_OK) {
      if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        response.errorMessage = Str("the response is larger than ", t.maxBytes, " bytes");
      else if (t.error[0] != '\0') response.errorMessage = Str(curl_easy_strerror(code), ": ", t.error);
      else response.errorMessage = curl_easy_strerror(code);
      return response;
    }
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299) {
      response.errorMessage = Str("HTTP ", status);
      return response;
    }
    response.success = true;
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
    curl_multi_remove_handle(multi_, it->second->easy);
    curl_easy_cleanup(it->second->easy);
    running_.erase(it);
  }

  void Run() {
    std::vector<std::unique_ptr<Transfer>> starting;
    std::vector<int> aborting;
    while (true) {
      {
        std::lock_guard lock(mutex_);
        if (stop_) return;
        starting.swap(incoming_);
        aborting.swap(aborts_);
      }
      for (int id : aborting) Remove(id);
      aborting.clear();
      for (auto& transfer : starting) {
        const int id = transfer->id;
        if (!Start(*transfer)) {
          if (transfer->easy) curl_easy_cleanup(transfer->easy);
          Finish(id, WebResponse{false, {}, "the HTTP client could not start the request"});
          continue;
        }
        running_[id] = std::move(transfer);
      }
      starting.clear();

      int stillRunning = 0;
      curl_multi_perform(multi_, &stillRunning);
      int left = 0;
      while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        Transfer* transfer = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
        if (!transfer) continue;
        const int id = transfer->id;
        Finish(id, Result(*transfer, message->data.result));
        Remove(id);
      }
      // Sleeps until a socket is ready, a timer is due, or Begin/Abort/stop wakes it.
      curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
  }

  Options options_;
  CURLM* multi_ = nullptr;
  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<Transfer>> incoming_;  ///< begun, not yet started; under mutex_
  std::vector<int> aborts_;                          ///< running ones to give up; under mutex_
  std::unordered_map<int, WebResponse> done_;        ///< finished, not yet polled; under mutex_
  std::unordered_set<int> active_;                   ///< begun, not yet polled or aborted; under mutex_
  std::unordered_map<int, std::function<void()>> onFinished_;  ///< under mutex_
  bool stop_ = false;                                ///< under mutex_
  std::unordered_map<int, std::unique_ptr<Transfer>> running_;  ///< the thread's own
  std::thread thread_;
};

CurlWebTransport::CurlWebTransport() : CurlWebTransport(Options{}) {}

CurlWebTransport::CurlWebTransport(Options options) : worker_(std::make_unique<Worker>(std::move(options))) {}

CurlWebTransport::~CurlWebTransport() = default;

void CurlWebTransport::Begin(int serialId, std::string_view uri, std::span<const uint8_t> postData) {
  worker_->Begin(serialId, uri, postData, Request{});
}

void CurlWebTransport::Begin(int serialId, std::string_view uri, Request request) {
  worker_->Begin(serialId, uri, {}, std::move(request));
}

bool CurlWebTransport::Poll(int serialId, WebResponse& response) { return worker_->Poll(serialId, response); }

void CurlWebTransport::Abort(int serialId) { worker_->Abort(serialId); }

size_t CurlWebTransport::ActiveCount() const { return worker_->ActiveCount(); }

}  // namespace carvex
