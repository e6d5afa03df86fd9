// Stand-in for the target's cut while the slicing has no source of its own: the target hides and
// can no longer be touched, which is all the knife's tests rely on.

#include "engine/mesh/mesh_renderer.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_body.h"
#include "engine/scene/scene_object.h"
#include "game/gameplay/knife_target.h"

void KnifeTarget::SliceOff(const carvex::Vec3& touchPos) {
  (void)touchPos;
  std::vector<carvex::Collider*> colliders;
  GetObject().GetComponents(colliders);
  for (carvex::Collider* c : colliders) c->SetEnabled(false);
  if (auto* renderer = GetComponent<carvex::MeshRenderer>()) renderer->SetEnabled(false);
  if (auto* body = GetComponent<carvex::PhysicsBody>()) body->isKinematic = true;
}
