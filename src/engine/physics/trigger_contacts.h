#pragma once
// TriggerContacts: the physics world's record of which trigger touches which solid collider. Each
// step the world reports the pairs touching now; the difference to the last step becomes queued
// begin and end events, which Deliver hands to both sides' objects outside the simulation.
//
// Order: within one step, ends come before begins, each sorted by (trigger id, other id), ids
// being the colliders' registration order, so identical runs deliver identically. Ends caused by a
// collider leaving (disabled, deactivated, destroyed) are queued when it leaves.

#include <cstdint>
#include <vector>

#include "engine/scene/ref.h"

namespace carvex {

class Collider;
class World;

class TriggerContacts {
 public:
  TriggerContacts();

  /// Starts collecting the pairs touching after this step.
  void BeginStep();
  /// A trigger touches a solid collider (repeats are fine).
  void Touch(uint32_t triggerId, Collider& trigger, uint32_t otherId, Collider& other);
  /// Compares the collected pairs with the last step's and queues the begins and ends.
  void EndStep();

  /// Ends every contact of a collider at once: contacts whose begin was delivered get an end
  /// queued; begins still queued are dropped.
  void Drop(uint32_t colliderId);
  /// Forgets a collider's contacts without any event (it is being freed).
  void Forget(uint32_t colliderId);

  /// Delivers the queued events: first to the trigger's object, then to the other collider's.
  /// A begin is delivered only while both colliders still take part; ends reach only objects
  /// that are active and not being destroyed (World::DeliverTrigger decides).
  void Deliver(World& world);

  /// Pairs touching now.
  size_t Count() const { return touching_.size(); }
  bool HasQueued() const { return !queue_.empty(); }

 private:
  struct Pair {
    uint64_t key = 0;  ///< trigger id << 32 | other id
    Ref<Collider> trigger, other;
    bool begun = false;  ///< its begin has been delivered
  };
  struct Seen {
    uint64_t key;
    Collider* trigger;
    Collider* other;
  };
  struct Event {
    uint64_t key;
    Ref<Collider> trigger, other;
    bool begin;
  };

  Pair* FindPair(uint64_t key);

  std::vector<Pair> touching_, next_;  ///< sorted by key
  std::vector<Seen> seen_;
  std::vector<Event> queue_, work_, begins_;
};

}  // namespace carvex
