#pragma once
// PlayerKnifeHandle: the knife's handle, on the child object carrying the handle's trigger
// collider. Touching a target, a safe spot or the finish table bounces the knife up and back; a
// target the handle touches is not cut. The death ground and other tags are ignored.

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace carvex {
class Collider;
class PhysicsBody;
template <typename C>
class Fields;
}  // namespace carvex

class PlayerControl;

class PlayerKnifeHandle : public carvex::Component {
 public:
  /// The knife's physics body (nearest on this object or a parent); kept, not otherwise used.
  carvex::Ref<carvex::PhysicsBody> rb;
  /// The knife controller (nearest on this object or a parent).
  carvex::Ref<PlayerControl> knife;

  static void DescribeFields(carvex::Fields<PlayerKnifeHandle>& f);

 protected:
  /// Looks up `rb` and `knife`.
  void OnCreated() override;
  /// The handle contact: runs after the physics step in which the handle entered `other`.
  void OnTriggerBegin(carvex::Collider& other) override;
};
