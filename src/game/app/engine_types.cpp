/*
 * Binds engine component classes to the names that scenes and templates use for them. Each
 * Register call here pairs a name with a class and a lambda, and the lambda ties field names to
 * member pointers. The compiler therefore rejects a member that no longer exists, but it cannot
 * notice a changed string. The UI module's types are added at the end through its own function.
 */
#include "game/app/engine_types.h"

#include "engine/physics/box_collider.h"
#include "engine/physics/physics_body.h"
#include "engine/render/camera.h"
#include "engine/render/render_stage.h"
#include "engine/serial/component_types.h"
#include "engine/ui/ui_types.h"

namespace carvex {

void RegisterEngineTypes(ComponentTypes& types) {
  // The quoted names are the link to stored scenes: a C++ member can be renamed freely while its
  // string stays the same.
  types.Register<Camera>("Camera", [](Fields<Camera>& f) {
    f.Field("fieldOfView", &Camera::fieldOfView);
    f.Field("nearClip", &Camera::nearClip);
    f.Field("farClip", &Camera::farClip);
    f.Field("orthographic", &Camera::orthographic);
    f.Field("orthographicSize", &Camera::orthographicSize);
    f.Field("clearColor", &Camera::clearColor);
    f.Field("clearDepthOnly", &Camera::clearDepthOnly);
    f.Field("depth", &Camera::depth);
    f.Field("viewport", &Camera::viewport);
  });
  types.Register<RenderStage>("RenderStage", [](Fields<RenderStage>& f) {
    f.Field("texture", &RenderStage::texture);
    f.Field("width", &RenderStage::width);
    f.Field("height", &RenderStage::height);
    f.Field("lightDirection", &RenderStage::lightDirection);
    f.Field("lightColor", &RenderStage::lightColor);
    f.Field("lightIntensity", &RenderStage::lightIntensity);
    f.Field("ambientSky", &RenderStage::ambientSky);
    f.Field("ambientGround", &RenderStage::ambientGround);
  });
  types.Register<PhysicsBody>("PhysicsBody", [](Fields<PhysicsBody>& f) {
    f.Field("mass", &PhysicsBody::mass);
    f.Field("drag", &PhysicsBody::drag);
    f.Field("angularDrag", &PhysicsBody::angularDrag);
    f.Field("useGravity", &PhysicsBody::useGravity);
    f.Field("isKinematic", &PhysicsBody::isKinematic);
    f.Field("constraints", &PhysicsBody::constraints);
  });
  types.Register<Collider>("Collider", [](Fields<Collider>& f) { f.Field("isTrigger", &Collider::isTrigger); });
  types.Register<BoxCollider>("BoxCollider", [](Fields<BoxCollider>& f) {
    // Brings in the base class's fields by type, so "isTrigger" is bound once, in the Collider
    // entry, instead of being repeated here.
    f.Inherit<Collider>();
    f.Field("center", &BoxCollider::center);
    f.Field("size", &BoxCollider::size);
  });
  RegisterUITypes(types);
}

}  // namespace carvex
