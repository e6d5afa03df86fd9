/*
 * Once a frame, drains the bridge's queue into a reused buffer and routes each message to its
 * object's receiver, with a separate log limiter for each kind of loss.
 */
#include "engine/host/host_message_system.h"

#include "engine/core/log.h"
#include "engine/core/quote.h"
#include "engine/host/host_message_receiver.h"
#include "engine/scene/world.h"

namespace carvex {
void HostMessageSystem::PollEvents(World& world) {
  // Runs before the queue is taken, so a message posted while advancing is delivered this frame.
  bridge_.Advance(world.GetTime().RealDeltaTime());
  bridge_.Messages().TakeAll(work_);
  if (const uint64_t dropped = bridge_.Messages().TakeDropped(); dropped > 0)
    dropped_.Write(Str("host messages: ", dropped, " dropped in one frame (more than ", HostMessageQueue::kCapacity,
                        " waiting, or longer than ", HostMessageQueue::kMaxMessageBytes, " bytes)"));
  for (const HostMessage& m : work_) Deliver(world, m);
  work_.clear();
}

bool HostMessageSystem::Deliver(World& world, const HostMessage& m) {
  // An empty name skips the search and counts as unknown.
  SceneObject* object = m.object.empty() ? nullptr : world.Find(m.object);
  if (!object) {
    unknownObject_.Write(Str("host message to unknown object '", Quote(m.object), "' (method '",
                     Quote(m.method), "') dropped"));
    return false;
  }
  auto* receiver = object->GetComponent<HostMessageReceiver>();
  // Also fails when every handler's owner is gone or inactive, so "no method" in the log can mean
  // that too.
  if (!receiver || !receiver->Deliver(m.method, m.text)) {
    unknownMethod_.Write(Str("host message to '", Quote(m.object), "': no method '", Quote(m.method),
                     "'; dropped"));
    return false;
  }
  return true;
}

}  // namespace carvex
