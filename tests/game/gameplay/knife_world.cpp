/*
 * Builds the world that gameplay tests run in and offers the calls to drive and observe it. The
 * constructor adds the systems, the framework objects and the event subscription, then the game
 * manager and a frozen knife with blade, handle, skins and effects, fills the knife's fields by
 * path and runs one frame. Tests then place the knife or boxes, tap and step, and read the results
 * from the recorded slices and the played sounds. The destructor clears the static game entry,
 * which outlives each world.
 */
#include "knife_world.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/audio_system.h"
#include "engine/host/host_message_system.h"
#include "engine/mesh/mesh_builder.h"
#include "engine/mesh/mesh_renderer.h"
#include "engine/physics/physics_world.h"
#include "engine/serial/component_types.h"
#include "engine/serial/read_context.h"
#include "framework/event/event_handler.h"
#include "framework/event/event_pool.h"
#include "framework/registry/component_registry.h"
#include "framework/sound/sound_manager.h"
#include "game/frame/game_entry.h"
#include "game/gameplay/gameplay_types.h"
#include "game/gameplay/knife_target.h"
#include "game/gameplay/map_mgr.h"
#include "game/progress/player_service.h"
#include "game/services/ad_manager.h"

namespace gameplay_test {

using namespace carvex;

// Writes JSON values into a component through its registered descriptor, so the type must be
// registered beforehand. References such as "Knife/Skins" are paths that start at one of the given
// roots. A failed ASSERT leaves only this function: the test is marked as failed, but the caller
// carries on.
void SetFields(Component& component, const Json& values, std::vector<SceneObject*> roots) {
  const ComponentType* type = ComponentTypes::Default().TypeOf(component);
  ASSERT_NE(type, nullptr);
  ReadContext ctx(ComponentTypes::Default(), nullptr);
  ctx.SetRoots(std::move(roots));
  ASSERT_TRUE(type->Read(component, values, ctx)) << ctx.Error().ToString();
}

KnifeWorld::KnifeWorld() {
  RegisterGameplayTypes(ComponentTypes::Default());
  // The service is shared by the whole process, so without this reset the run state of an earlier
  // test would carry over into this one.
  PlayerService::Instance().ResetRunState();
  ComponentRegistry::Of(world);
  world.AddSystem<PhysicsWorld>();
  // The cast holds because the device handed over in this same statement is a NullAudioDevice. The
  // system owns it, so this pointer is valid only as long as the world.
  audio = &static_cast<NullAudioDevice&>(
      world.AddSystem<AudioSystem>(std::make_unique<NullAudioDevice>()).Device());
  world.AddSystem<HostMessageSystem>(host);

  SceneObject& framework = world.CreateObject("Framework");
  EventPool& events = framework.AddComponent<EventPool>();
  framework.AddComponent<SoundManager>();
  framework.AddComponent<AdManager>().InitManager();
  world.CreateObject("UICamera", &world.CreateObject("Camera"));
  world.CreateObject("GameEntry").AddComponent<Kestrel::GameEntry>();
  // The handler is bound to this object's address, so the fixture must stay where it was
  // constructed while the pool can still fire.
  events.Subscribe(KS::SliceComboNumEventArgs::EventId,
                   EventHandler(this, &KnifeWorld::OnSlice));

  SceneObject& gameMgr = world.CreateObject("GameMgr");
  mgr = &gameMgr.AddComponent<GameMgr>();
  mgr->GameObjTransferStation.Reset(&world.CreateObject("GameObjTransferStation"));
  mgr->_GameState = GameState::Start;
  // The level builder is not under test here: it stays inactive, so it builds nothing, and is
  // only there to be asked for the evaluation popup.
  SceneObject& mapObject = world.CreateObject("MapMgr");
  // Switched off before MapMgr is added, so the component is never on an active object.
  mapObject.SetActive(false);
  mgr->_MapMgr.Reset(&mapObject.AddComponent<MapMgr>());

  // The knife at its start pose, frozen, as a level build leaves it. The blade and the handle sit
  // two metres apart so that a box placed on one never touches the other.
  knifeObject = &world.CreateObject("Knife");
  knifeObject->GetTransform().SetPosition(Vec3(0.0f, -3.77f, 0.0f));
  knifeObject->GetTransform().SetEulerAngles(Vec3(197.0f, 0.0f, 0.0f));
  body = &knifeObject->AddComponent<PhysicsBody>();
  body->constraints = PlayerControl::kFrozenConstraints;
  control = &knifeObject->AddComponent<PlayerControl>();
  mgr->_PlayerControl.Reset(control);

  bladeObject = &world.CreateObject("Blade", knifeObject);
  // With the box sizes below, the blade covers local y 0.7 to 1.3 and the handle -1.2 to -0.8,
  // which leaves a gap of 1.5 between them.
  bladeObject->GetTransform().SetLocalPosition(Vec3(0.0f, 1.0f, 0.0f));
  auto& bladeBox = bladeObject->AddComponent<BoxCollider>();
  bladeBox.isTrigger = true;
  bladeBox.size = Vec3(0.1f, 0.6f, 0.1f);
  blade = &bladeObject->AddComponent<PlayerBlade>();

  handleObject = &world.CreateObject("Handle", knifeObject);
  handleObject->GetTransform().SetLocalPosition(Vec3(0.0f, -1.0f, 0.0f));
  auto& handleBox = handleObject->AddComponent<BoxCollider>();
  handleBox.isTrigger = true;
  handleBox.size = Vec3(0.1f, 0.4f, 0.1f);
  handle = &handleObject->AddComponent<PlayerKnifeHandle>();

  skins = &world.CreateObject("Skins", knifeObject);
  for (const char* name : {"Skin1", "Skin2", "Skin3"}) world.CreateObject(name, skins);
  SceneObject& fx = world.CreateObject("Effects", knifeObject);
  // These names, like those of the skins parent and the knife, are repeated in the paths given to
  // SetFields, so renaming an object means changing its path too.
  for (const char* name : {"Fx0", "Fx1", "Fx2"}) effects.push_back(&world.CreateObject(name, &fx));

  // Runs after the knife's children exist, since the paths are looked up during this call.
  SetFields(*control,
            {{"rb", "Knife"},
             {"KinfesParent", "Knife/Skins"},
             {"EffectObjs", {"Knife/Effects/Fx0", "Knife/Effects/Fx1", "Knife/Effects/Fx2"}},
             // Where the knife stands, so the first step reads as level and turns nothing.
             {"BeforeVecter3", {0.0f, -3.77f, 0.0f}}},
            {knifeObject});
  Step();
}

KnifeWorld::~KnifeWorld() {
  // The world goes away without running OnDestroyed; the static entry must not keep pointers
  // into it.
  Kestrel::GameEntry::Clear();
}

void KnifeWorld::Step(int frames) {
  for (int i = 0; i < frames; ++i) world.Step(kFrame);
}

// Fires the jump event with no sender and runs no frame itself, so a test steps the world
// afterwards to see the knife move. The check stops a missing event pool from being dereferenced.
void KnifeWorld::Tap() {
  EventPool* events = Kestrel::GameEntry::Event();
  ASSERT_NE(events, nullptr);
  events->Fire(nullptr, KS::JumpClickDownEventArgs::Create({}));
}

// Adds a cube with the given edge length, centred on the position. Boxes with the same tag also
// share a name, so keep the returned reference instead of searching by name.
SceneObject& KnifeWorld::AddBox(const std::string& tag, const Vec3& position, float size) {
  SceneObject& box = world.CreateObject(tag + "Box");
  box.SetTag(tag);
  box.GetTransform().SetPosition(position);
  box.AddComponent<BoxCollider>().size = Vec3(size);
  // A target needs more than a collider: a mesh and a material that can be cut, and a body. The
  // mesh has the collider's size, so what is touched matches what is sliced, and the kinematic
  // body keeps gravity from pulling the box out of place.
  if (tag == "KnifeTarget") {
    auto& renderer = box.AddComponent<MeshRenderer>();
    renderer.SetMesh(std::make_shared<Mesh>(MakeBox({.size = Vec3(size)})));
    renderer.AddMaterial(std::make_shared<Material>());
    box.AddComponent<PhysicsBody>().isKinematic = true;
    box.AddComponent<KnifeTarget>();
  }
  return box;
}

// Replaces the whole constraint set and clears the velocity, so motion from an earlier part of the
// test does not carry over into the new pose.
void KnifeWorld::PlaceKnife(const Vec3& position, const Vec3& euler, int constraints) {
  knifeObject->GetTransform().SetPosition(position);
  knifeObject->GetTransform().SetEulerAngles(euler);
  body->constraints = constraints;
  body->SetVelocity(Vec3(0.0f));
}

// Lists clip paths in the order they were played, leaving out other device calls. Repeats are
// kept, so a clip played twice appears twice, and the list reaches back to the start of the
// recorded calls.
std::vector<std::string> KnifeWorld::PlayedSounds() const {
  std::vector<std::string> out;
  for (const auto& call : audio->Calls())
    if (call.kind == NullAudioDevice::CallKind::Play) out.push_back(audio->ClipPath(call.clip));
  return out;
}

void KnifeWorld::OnSlice(Object* sender, const EventArgs& e) {
  (void)sender;
  // The cast relies on the subscription, which registers this handler for this event's id alone;
  // subscribing it to another event would make the cast invalid. Only the number and position are
  // recorded, not the event object.
  const auto& slice = static_cast<const KS::SliceComboNumEventArgs&>(e);
  slices.push_back({slice.ComboNum, slice.ComboPos});
}

}  // namespace gameplay_test
