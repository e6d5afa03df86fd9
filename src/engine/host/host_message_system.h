#pragma once
// HostMessageSystem: plugs a HostBridge into the frame loop. In frame phase 1 it lets the host
// advance its clock, then delivers every message the host queued since the last frame (from any
// thread) to the named scene object's HostMessageReceiver, on the main thread, oldest first.
// A message to an unknown object or method is dropped with one log line (a host that repeats it
// gets a few lines, then a count). Messages the host queues during delivery wait for the next
// frame; the queue is bounded (HostMessageQueue), and what it dropped is reported here.
//
// Game code reaches the bridge through this system: World::GetSystem<HostMessageSystem>().

#include <vector>

#include "engine/core/log_limiter.h"
#include "engine/host/host_bridge.h"
#include "engine/host/host_message_queue.h"
#include "engine/scene/world_system.h"

namespace carvex {

class World;

class HostMessageSystem final : public WorldSystem {
 public:
  /// `bridge` must outlive the system.
  explicit HostMessageSystem(HostBridge& bridge) : bridge_(bridge) {}

  HostBridge& Bridge() const { return bridge_; }

  void PollEvents(World& world) override;

  /// Delivers one message now (main thread): finds the object by name or path (active objects
  /// only) and calls its receiver's handlers of `m.method`. False, with a log line, when nothing
  /// took it.
  bool Deliver(World& world, const HostMessage& m);

 private:
  HostBridge& bridge_;
  LogLimiter unknownObject_;
  LogLimiter unknownMethod_;
  LogLimiter dropped_;
  std::vector<HostMessage> work_;
};

}  // namespace carvex
