#pragma once
// EventArgs: the base of every event's arguments. Arguments come from the ReferencePool, travel
// through the EventPool and go back to the pool (which clears them) once delivered.
//
//   class CoinsChangedEvent final : public TypedEventArgs<CoinsChangedEvent> { ... };
//   pool.Fire(this, CoinsChangedEvent::Create(...));

#include <any>

#include "framework/event/event_id.h"
#include "framework/event/pooled_object.h"
#include "framework/event/reference_pool.h"

namespace carvex {

class EventArgs : public PooledObject {
 public:
  /// The id under which the event pool files and delivers these arguments.
  virtual int Id() const = 0;
  /// Empties UserData; overrides reset their own payload and call this too.
  void Clear() override { UserData.reset(); }

  /// Whatever the firing code attached; for the framework's result events, the user data given
  /// with the request. Empty by default.
  std::any UserData;
};

/// Convenience base for a concrete event class `Self`: its run-unique `EventId`, `Id()`, and
/// `AcquireBlank()` to take an instance from the reference pool. Code that runs during static
/// initialisation reads `EventIdFor<Self>()` instead of `EventId`, which may not be set yet.
template <typename Self>
class TypedEventArgs : public EventArgs {
 public:
  static inline const int EventId = EventIdFor<Self>();
  int Id() const override { return EventIdFor<Self>(); }

 protected:
  /// A blank instance from the reference pool (for the class's Create).
  static Self* AcquireBlank() { return ReferencePool::Acquire<Self>(); }
};

}  // namespace carvex
