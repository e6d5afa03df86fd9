/*
 * Serves a release folder over loopback HTTP, damaging or slowing the answers when told to, and
 * offers a blocking one-shot download. Start binds the port and runs the listener on thread_; each
 * GET is then handled by Serve on the HTTP library's side. Serve copies the folder and the
 * switches under mutex_ before doing its work, so a setter called by a test affects later
 * requests, not one already past that copy. The URLs are built from port_, so ask for them only
 * after Start has returned true.
 */
#include "support/update_server.h"

#include <httplib.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include <future>

#include "framework/resource/version_list.h"
#include "framework/web/curl_web_transport.h"

namespace carvex::test {
namespace {

bool ReadFile(const std::filesystem::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  out = text.str();
  return true;
}

// An empty switch matches nothing, so default Switches leave the resources untouched.
bool Matches(const std::string& which, const std::string& name) { return !which.empty() && (which == "*" || which == name); }

}  // namespace

bool FetchOnce(const std::string& uri, std::vector<uint8_t>& body) {
  CurlWebTransport web;
  std::promise<void> done;
  CurlWebTransport::Request request;
  // The callback refers to the local promise, which is valid because the function waits for it
  // before returning.
  request.onFinished = [&done] { done.set_value(); };
  web.Begin(1, uri, std::move(request));
  done.get_future().wait();
  WebResponse response;
  // A finished transfer may still have failed, so success is checked too; body is left as it was
  // on failure.
  if (!web.Poll(1, response) || !response.success) return false;
  body = std::move(response.bytes);
  return true;
}

UpdateServer::UpdateServer(std::filesystem::path releaseDir, std::string platform)
    : server_(std::make_unique<httplib::Server>()), platform_(std::move(platform)), releaseDir_(std::move(releaseDir)) {
  server_->Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) { Serve(req.path, &res); });
}

UpdateServer::~UpdateServer() {
  // stop() ends the listening call, which lets join return. Destroying a thread that is still
  // joinable would terminate the process; after a failed Start there is none to join.
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

bool UpdateServer::Start(int port) {
  if (port > 0) port_ = server_->bind_to_port("127.0.0.1", port) ? port : 0;
  else port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) return false;
  // Binding comes before the thread, so port_ is settled before Serve reads it, without the lock,
  // through BaseUrl.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

std::string UpdateServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
std::string UpdateServer::VersionUrl() const { return BaseUrl() + "{0}.json"; }

void UpdateServer::SetSwitches(Switches switches) {
  std::lock_guard lock(mutex_);
  switches_ = std::move(switches);
}

void UpdateServer::SetReleaseDir(std::filesystem::path releaseDir) {
  std::lock_guard lock(mutex_);
  releaseDir_ = std::move(releaseDir);
}

int UpdateServer::RequestCount(const std::string& name) const {
  std::lock_guard lock(mutex_);
  const auto it = requests_.find(name);
  return it == requests_.end() ? 0 : it->second;
}

void UpdateServer::Serve(const std::string& rawPath, void* out) {
  auto& res = *static_cast<httplib::Response*>(out);
  const std::string path = rawPath.empty() ? std::string() : rawPath.substr(1);
  std::filesystem::path dir;
  Switches sw;
  {
    // Copied so that the lock is not held while files are read or slow answers are sent.
    std::lock_guard lock(mutex_);
    dir = releaseDir_;
    sw = switches_;
  }
  if (!IsSafeResourceName(path)) {
    res.status = 404;
    return;
  }
  std::string body;
  if (!ReadFile(dir / path, body)) {
    res.status = 404;
    return;
  }
  if (path == platform_ + ".json") {
    // The prefix points here, whatever address the release was published for.
    ++replies_;
    // Parsing without exceptions: a malformed reply is not an object and goes out unchanged.
    nlohmann::ordered_json reply = nlohmann::ordered_json::parse(body, nullptr, false);
    if (reply.is_object()) {
      reply["UpdatePrefixUri"] = BaseUrl();
      if (sw.forceUpdate) reply["ForceUpdateGame"] = true;
      // The same 32 bits written as unsigned, so -1 becomes 4294967295.
      if (sw.unsignedHashes)
        for (const char* key : {"VersionListHashCode", "VersionListZipHashCode"})
          if (reply[key].is_number_integer()) reply[key] = static_cast<uint32_t>(reply[key].get<int32_t>());
      body = reply.dump(2);
    }
    res.set_content(body, "application/json");
    return;
  }

  std::string name;
  // "Assets/a.txt.0123abcd.z" yields "Assets/a.txt". The version list's .dat name does not match,
  // so name stays empty and the resource switches pass it by.
  static const std::regex kResource(R"((.+)\.[0-9a-f]{8}\.z)");
  if (std::smatch m; std::regex_match(path, m, kResource)) {
    name = m[1];
    std::lock_guard lock(mutex_);
    // Counted before the switches act, so a request answered 404 by missingResource counts too.
    ++requests_[name];
  }
  if (!name.empty()) {
    if (Matches(sw.missingResource, name)) {
      res.status = 404;
      return;
    }
    if (Matches(sw.corruptResource, name) && !body.empty()) body[body.size() / 2] = static_cast<char>(body[body.size() / 2] ^ 0x5a);
    if (Matches(sw.truncatedResource, name)) body.resize(body.size() / 2);
    if (Matches(sw.oversizedResource, name)) body.append(64, 'x');
  }
  const bool dying = !name.empty() && Matches(sw.dyingResource, name);
  const int64_t rate = sw.bytesPerSecond;
  if (!dying && rate <= 0) {
    res.set_content(body, "application/octet-stream");
    return;
  }
  // The provider runs after Serve has returned, so it shares ownership of the bytes.
  auto shared = std::make_shared<std::string>(std::move(body));
  const size_t stopAt = dying ? shared->size() / 2 : shared->size();
  res.set_content_provider(shared->size(), "application/octet-stream",
                           [shared, stopAt, rate](size_t offset, size_t length, httplib::DataSink& sink) {
                             if (offset >= stopAt) return false;  // the link dies: the connection closes
                             // At 4194304 bytes a second a 4096-byte chunk waits 976 microseconds;
                             // at 2 a second each chunk is 2 bytes after a full second.
                             const size_t chunk = std::min<size_t>(
                                 {length, stopAt - offset, 4096, static_cast<size_t>(rate > 0 ? rate : 4096)});
                             if (rate > 0)
                               std::this_thread::sleep_for(std::chrono::microseconds(
                                   static_cast<int64_t>(chunk) * 1000000 / rate));
                             return sink.write(shared->data() + offset, chunk);
                           });
}

}  // namespace carvex::test
