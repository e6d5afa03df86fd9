#include "engine/host/host_message_queue.h"

namespace carvex {

bool HostMessageQueue::WouldTake(size_t bytes) const {
  return bytes <= kMaxMessageBytes && count_.load(std::memory_order_relaxed) < kCapacity &&
         bytes_.load(std::memory_order_relaxed) + bytes <= kMaxWaitingBytes;
}

bool HostMessageQueue::Post(std::string_view object, std::string_view method, std::string_view text) {
  const size_t bytes = object.size() + method.size() + text.size();
  // Refused before anything is built: under a flood a post costs two atomic reads.
  if (!WouldTake(bytes)) {
    CountDropped();
    return false;
  }
  // Build the strings outside the lock: the other side only ever waits for a swap.
  HostMessage m{std::string(object), std::string(method), std::string(text)};
  std::lock_guard lock(mutex_);
  if (pending_.size() >= kCapacity || waitingBytes_ + bytes > kMaxWaitingBytes) {
    CountDropped();
    return false;
  }
  pending_.push_back(std::move(m));
  waitingBytes_ += bytes;
  count_.store(pending_.size(), std::memory_order_relaxed);
  bytes_.store(waitingBytes_, std::memory_order_relaxed);
  return true;
}

void HostMessageQueue::TakeAll(std::vector<HostMessage>& out) {
  out.clear();
  std::lock_guard lock(mutex_);
  // Swapping hands the filled buffer out and keeps the emptied one's capacity for new posts.
  out.swap(pending_);
  waitingBytes_ = 0;
  count_.store(0, std::memory_order_relaxed);
  bytes_.store(0, std::memory_order_relaxed);
}

size_t HostMessageQueue::Pending() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

}  // namespace carvex
