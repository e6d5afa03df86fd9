#pragma once
// Messages from the host to scene objects. The host posts them from whatever thread it runs on
// (a Java thread, an ad SDK callback); the frame loop takes them on the main thread at the start
// of the next frame. Posting never calls game code.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace carvex {

/// One message: the scene object's name, the method it is for, and the text (UTF-8).
struct HostMessage {
  std::string object;
  std::string method;
  std::string text;
};

class HostMessageQueue {
 public:
  /// Queues a message. Safe from any thread.
  void Post(std::string_view object, std::string_view method, std::string_view text);
  /// Moves every waiting message into `out` (cleared first), oldest first. Messages posted after
  /// this call wait for the next one. Main thread.
  void TakeAll(std::vector<HostMessage>& out);
  /// Number of messages waiting. Safe from any thread.
  size_t Pending() const;

 private:
  mutable std::mutex mutex_;
  std::vector<HostMessage> pending_;
};

}  // namespace carvex
