#pragma once
// Event ids: one integer per event class, handed out from a counter the first time the class asks
// for it. Ids are unique among every event class of the run (the framework's and the game's
// share the counter), start at 1, and may differ between runs: never store or send them.

namespace carvex {

/// A new id, different from every id handed out before in this run. Thread-safe.
int AllocateEventId();

/// The event id of class T: allocated on first use, the same for the rest of the run.
template <typename T>
int EventIdFor() {
  static const int id = AllocateEventId();
  return id;
}

}  // namespace carvex
