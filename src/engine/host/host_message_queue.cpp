#include "engine/host/host_message_queue.h"

namespace carvex {

void HostMessageQueue::Post(std::string_view object, std::string_view method,
                            std::string_view text) {
  // Build the strings outside the lock: the other side only ever waits for a swap.
  HostMessage m{std::string(object), std::string(method), std::string(text)};
  std::lock_guard lock(mutex_);
  pending_.push_back(std::move(m));
}

void HostMessageQueue::TakeAll(std::vector<HostMessage>& out) {
  out.clear();
  std::lock_guard lock(mutex_);
  // Swapping hands the filled buffer out and keeps the emptied one's capacity for new posts.
  out.swap(pending_);
}

size_t HostMessageQueue::Pending() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

}  // namespace carvex
