#pragma once
// Messages from the host to scene objects. The host posts them from whatever thread it runs on
// (a Java thread, an ad SDK callback); the frame loop takes them on the main thread at the start
// of the next frame. Posting never calls game code.
//
// The queue is bounded: a host that messages in a loop must not grow the game's memory without
// end. Past kCapacity waiting messages (or kMaxWaitingBytes of text) a post is dropped and
// counted; the frame loop reports the count. A single message longer than kMaxMessageBytes is
// dropped the same way.

#include <atomic>
#include <cstddef>
#include <cstdint>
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
  /// Messages waiting at most: a host answers a few ads per frame, a thousand is a flood.
  static constexpr size_t kCapacity = 1024;
  /// Bytes of text (object, method and text together) one message may carry: an ad result is a
  /// few dozen; more than this is no message of any host.
  static constexpr size_t kMaxMessageBytes = 1u << 20;
  /// Bytes of text waiting at most, whatever the count.
  static constexpr size_t kMaxWaitingBytes = 8u << 20;

  /// Queues a message; false (counted as dropped) when the queue is full or the message too
  /// long. Safe from any thread.
  bool Post(std::string_view object, std::string_view method, std::string_view text);
  /// Whether a message of `bytes` bytes would be taken now (a cheap check before converting
  /// one). Safe from any thread.
  bool WouldTake(size_t bytes) const;
  /// Counts a message the poster dropped before posting (WouldTake said no).
  void CountDropped() { dropped_.fetch_add(1, std::memory_order_relaxed); }
  /// Moves every waiting message into `out` (cleared first), oldest first. Messages posted after
  /// this call wait for the next one. Main thread.
  void TakeAll(std::vector<HostMessage>& out);
  /// Messages dropped since the last call. Safe from any thread.
  uint64_t TakeDropped() { return dropped_.exchange(0, std::memory_order_relaxed); }
  /// Number of messages waiting. Safe from any thread.
  size_t Pending() const;

 private:
  mutable std::mutex mutex_;
  std::vector<HostMessage> pending_;
  size_t waitingBytes_ = 0;  ///< under mutex_
  std::atomic<size_t> count_{0};
  std::atomic<size_t> bytes_{0};
  std::atomic<uint64_t> dropped_{0};
};

}  // namespace carvex
