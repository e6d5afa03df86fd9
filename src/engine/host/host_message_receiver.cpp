/*
 * Keeps one object's handlers in registration order and runs those that match a message's method.
 * Removal takes two steps: entries are only marked while a delivery runs and are erased when the
 * outermost delivery ends, so indexes and the running handler stay valid.
 */
#include "engine/host/host_message_receiver.h"

#include <algorithm>

#include "engine/scene/scene_object.h"

namespace carvex {

HostMessageReceiver& HostMessageReceiver::Of(SceneObject& object) {
  if (auto* r = object.GetComponent<HostMessageReceiver>()) return *r;
  return object.AddComponent<HostMessageReceiver>();
}

void HostMessageReceiver::Register(std::string method, Component& owner, Handler handler) {
  entries_.push_back(std::make_unique<Entry>(Entry{std::move(method), Ref<Component>(owner),
                                                   std::move(handler)}));
}

void HostMessageReceiver::Unregister(const Component& owner) {
  for (auto& e : entries_)
    if (e->owner.Get() == &owner) e->removed = true;
  if (delivering_ == 0) Compact();
}

bool HostMessageReceiver::Deliver(std::string_view method, const std::string& text) {
  // A counter rather than a flag: a handler may deliver to this receiver again, and the inner call
  // must not compact entries the outer loop still walks.
  ++delivering_;
  bool delivered = false;
  const size_t count = entries_.size();  // handlers added by a handler wait for the next message
  for (size_t i = 0; i < count; ++i) {
    Entry& e = *entries_[i];
    if (e.removed || e.method != method) continue;
    Component* owner = e.owner.Get();
    if (!owner) {
      e.removed = true;
      continue;
    }
    if (!owner->IsActiveAndEnabled() || !e.handler) continue;
    delivered = true;
    e.handler(text);
  }
  if (--delivering_ == 0) Compact();
  return delivered;
}

void HostMessageReceiver::Compact() {
  // Catches owners that died without calling Unregister.
  for (auto& e : entries_)
    if (!e->removed && !e->owner) e->removed = true;
  std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return e->removed; });
}

}  // namespace carvex
