/*
 * Turns the pairs reported in each physics step into begin and end events. Touch gathers pairs
 * between BeginStep and EndStep; EndStep merges them against the pairs kept from the step before
 * and queues the differences, which Deliver later hands to the world. The merge and FindPair both
 * rely on touching_ staying sorted by key. A pair's begun flag links the two ends of its life: an
 * end is queued only once the begin has gone out.
 */
#include "engine/physics/trigger_contacts.h"

#include <algorithm>

#include "engine/physics/collider.h"
#include "engine/scene/world.h"

namespace carvex {

namespace {
// The trigger id fills the high half, so sorting groups pairs by trigger first: Key(2, 5) is
// 0x0000000200000005 and follows every key of trigger 1.
constexpr uint64_t Key(uint32_t trigger, uint32_t other) {
  return static_cast<uint64_t>(trigger) << 32 | other;
}
bool Involves(uint64_t key, uint32_t id) {
  return static_cast<uint32_t>(key >> 32) == id || static_cast<uint32_t>(key) == id;
}
}  // namespace

TriggerContacts::TriggerContacts() {
  touching_.reserve(32);
  next_.reserve(32);
  seen_.reserve(64);
  queue_.reserve(32);
  work_.reserve(32);
  begins_.reserve(32);
}

void TriggerContacts::BeginStep() { seen_.clear(); }

void TriggerContacts::Touch(uint32_t triggerId, Collider& trigger, uint32_t otherId,
                            Collider& other) {
  seen_.push_back({Key(triggerId, otherId), &trigger, &other});
}

void TriggerContacts::EndStep() {
  // unique removes only neighbouring repeats, so the sort has to come first.
  std::sort(seen_.begin(), seen_.end(),
            [](const Seen& a, const Seen& b) { return a.key < b.key; });
  seen_.erase(std::unique(seen_.begin(), seen_.end(),
                          [](const Seen& a, const Seen& b) { return a.key == b.key; }),
              seen_.end());

  // Merge the sorted lists: kept pairs carry over, new ones begin, missing ones end.
  next_.clear();
  begins_.clear();
  // With keys 1, 3 touching and 3, 4 seen, 1 ends, 3 carries over with its begun flag and 4
  // begins.
  size_t i = 0, j = 0;
  while (i < touching_.size() || j < seen_.size()) {
    if (j == seen_.size() || (i < touching_.size() && touching_[i].key < seen_[j].key)) {
      Pair& gone = touching_[i++];
      if (gone.begun) queue_.push_back({gone.key, gone.trigger, gone.other, false});
    } else if (i == touching_.size() || seen_[j].key < touching_[i].key) {
      const Seen& s = seen_[j++];
      next_.push_back({s.key, Ref<Collider>(s.trigger), Ref<Collider>(s.other), false});
      // The merge meets begins and ends mixed in key order, so begins wait here until all ends are
      // queued.
      begins_.push_back({s.key, next_.back().trigger, next_.back().other, true});
    } else {
      next_.push_back(std::move(touching_[i++]));
      ++j;
    }
  }
  touching_.swap(next_);
  next_.clear();
  for (auto& e : begins_) queue_.push_back(std::move(e));
  begins_.clear();
}

TriggerContacts::Pair* TriggerContacts::FindPair(uint64_t key) {
  auto it = std::lower_bound(touching_.begin(), touching_.end(), key,
                             [](const Pair& p, uint64_t k) { return p.key < k; });
  return it != touching_.end() && it->key == key ? &*it : nullptr;
}

void TriggerContacts::Drop(uint32_t colliderId) {
  for (const Pair& p : touching_)
    if (p.begun && Involves(p.key, colliderId)) queue_.push_back({p.key, p.trigger, p.other, false});
  std::erase_if(touching_, [colliderId](const Pair& p) { return Involves(p.key, colliderId); });
}

void TriggerContacts::Forget(uint32_t colliderId) {
  std::erase_if(touching_, [colliderId](const Pair& p) { return Involves(p.key, colliderId); });
  std::erase_if(queue_, [colliderId](const Event& e) { return Involves(e.key, colliderId); });
}

void TriggerContacts::Deliver(World& world) {
  // Handlers may disable colliders (queuing more ends) or create new ones; what they queue is
  // delivered in the next round of this same call.
  while (!queue_.empty()) {
    // The swap leaves queue_ free for handlers to push into without moving the events being
    // walked.
    work_.swap(queue_);
    for (size_t i = 0; i < work_.size(); ++i) {
      Event& e = work_[i];
      Collider* trigger = e.trigger.Get();
      Collider* other = e.other.Get();
      if (!trigger || !other) continue;
      if (e.begin) {
        // Dropped since it was queued, or a side left (a destroyed object leaves at once).
        Pair* pair = FindPair(e.key);
        if (!pair || pair->begun) continue;
        if (!trigger->IsActiveAndEnabled() || !other->IsActiveAndEnabled()) continue;
        // Set before any handler runs, so a Drop made by one queues the matching end.
        pair->begun = true;
      }
      world.DeliverTrigger(trigger->GetObject(), *other, e.begin);
      // The first handler may have destroyed either collider, so both are looked up again.
      if (e.trigger.Get() && e.other.Get()) world.DeliverTrigger(other->GetObject(), *trigger, e.begin);
    }
    work_.clear();
  }
}

}  // namespace carvex
