#pragma once
// UpdateServer: a loopback HTTP server (cpp-httplib) serving a release folder made by the
// publisher, for the update tests. The version reply is served with its prefix address pointed
// at this server. Switches make it misbehave the ways a real link or CDN does: a forced update,
// a corrupt, missing, truncated, oversized or dying resource, and a slow link.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace carvex::test {

class UpdateServer {
 public:
  /// A resource name ("Assets/Project/a.txt") or "*" for every resource.
  struct Switches {
    bool forceUpdate = false;          ///< the reply says ForceUpdateGame
    bool unsignedHashes = false;       ///< the reply writes its CRC-32s unsigned, as other tools do
    std::string corruptResource;       ///< one byte of the file flipped, length unchanged
    std::string missingResource;       ///< 404
    std::string truncatedResource;     ///< the first half only, announced as such
    std::string oversizedResource;     ///< 64 bytes more than the file
    std::string dyingResource;         ///< the full length announced, the link closed half way
    int64_t bytesPerSecond = 0;        ///< slow link for every file (0: full speed), in chunks of at
                                       ///< most a second's bytes, so 2 trickles 2 bytes a second
  };

  explicit UpdateServer(std::filesystem::path releaseDir, std::string platform = "Linux");
  ~UpdateServer();
  UpdateServer(const UpdateServer&) = delete;
  UpdateServer& operator=(const UpdateServer&) = delete;

  /// Listens on 127.0.0.1 at `port` (0: a free one); false when it cannot.
  bool Start(int port = 0);
  int Port() const { return port_; }
  /// "http://127.0.0.1:PORT/"
  std::string BaseUrl() const;
  /// The address to give the game as its version address: BaseUrl() + "{0}.json".
  std::string VersionUrl() const;

  void SetSwitches(Switches switches);
  /// Serves another release folder from now on.
  void SetReleaseDir(std::filesystem::path releaseDir);
  /// Requests for resource `name` so far (every try counts).
  int RequestCount(const std::string& name) const;
  /// Requests for the version reply so far.
  int ReplyCount() const { return replies_.load(); }

 private:
  void Serve(const std::string& path, void* response);

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  std::string platform_;
  mutable std::mutex mutex_;
  std::filesystem::path releaseDir_;       ///< under mutex_
  Switches switches_;                      ///< under mutex_
  std::map<std::string, int> requests_;    ///< under mutex_
  std::atomic<int> replies_{0};
};

/// One blocking GET over CurlWebTransport; false when it fails.
bool FetchOnce(const std::string& uri, std::vector<uint8_t>& body);

}  // namespace carvex::test
