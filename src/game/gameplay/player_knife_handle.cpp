/*
 * Passes the handle's trigger contacts on to the knife controller as bounces, chosen by the tag of
 * the object touched. The controller is looked up once at creation and used at each contact; if
 * none was found, the contact is only logged.
 */
#include "game/gameplay/player_knife_handle.h"

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_body.h"
#include "engine/scene/scene_object.h"
#include "engine/serial/fields.h"
#include "game/gameplay/player_control.h"

void PlayerKnifeHandle::DescribeFields(carvex::Fields<PlayerKnifeHandle>& f) {
  f.Field("rb", &PlayerKnifeHandle::rb);
  f.Field("knife", &PlayerKnifeHandle::knife);
}

void PlayerKnifeHandle::OnCreated() {
  rb.Reset(GetObject().GetComponentInParent<carvex::PhysicsBody>());
  knife.Reset(GetObject().GetComponentInParent<PlayerControl>());
  if (!knife) {
    carvex::Log::Error(
        carvex::Str("PlayerKnifeHandle: no PlayerControl on '", Name(), "' or its parents"));
  }
}

void PlayerKnifeHandle::OnTriggerBegin(carvex::Collider& other) {
  const carvex::SceneObject& object = other.GetObject();
  // Other tags leave before the controller is looked at, so they neither bounce the knife nor log
  // an error.
  if (!object.CompareTag("KnifeTarget") && !object.CompareTag("SafeSpot") &&
      !object.CompareTag("SafeSpot_Finish"))
    return;
  if (PlayerControl* control = knife.Get()) {
    control->Jump(true);
  } else {
    carvex::Log::Error(carvex::Str("PlayerKnifeHandle: '", Name(), "' has no knife to bounce"));
  }
}
