#pragma once
// KnifeWorld: a headless world with what the knife needs around it: the registry with an event
// pool, a sound manager on a recording audio device, the ad bridge on a recording host, the game
// entry, the GameMgr (state Start) and a knife with blade and handle triggers. Frames are 0.02 s,
// so each frame is exactly one physics step.

#include <string>
#include <vector>

#include "engine/audio/null_audio_device.h"
#include "engine/host/recording_host_bridge.h"
#include "engine/math/math.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_body.h"
#include "engine/scene/world.h"
#include "engine/serial/json.h"
#include "game/gameplay/game_mgr.h"
#include "game/gameplay/player_blade.h"
#include "game/gameplay/player_control.h"
#include "game/gameplay/player_knife_handle.h"
#include "game/progress/game_events.h"

namespace gameplay_test {

/// Sets fields of `component` through its registered descriptor, as a scene file would; reference
/// paths start at `roots`.
void SetFields(carvex::Component& component, const carvex::Json& values,
               std::vector<carvex::SceneObject*> roots = {});

/// What the slice event carried.
struct SliceEvent {
  int comboNum;
  carvex::Vec3 comboPos;
};

class KnifeWorld {
 public:
  static constexpr double kFrame = 0.02;

  KnifeWorld();
  ~KnifeWorld();

  /// Runs `frames` frames of 0.02 s.
  void Step(int frames = 1);
  /// Fires the jump tap event, as the HUD does; it reaches the knife during the next frame.
  void Tap();

  /// A static box tagged `tag` centred at `position`. For "KnifeTarget" it also gets a
  /// KnifeTarget with a mesh and a kinematic body, as the table templates give their targets.
  carvex::SceneObject& AddBox(const std::string& tag, const carvex::Vec3& position,
                              float size = 0.5f);

  /// Puts the knife at `position` with Euler angles `euler`, under the given constraints.
  void PlaceKnife(const carvex::Vec3& position, const carvex::Vec3& euler, int constraints);

  /// Asset paths of the sounds played so far, in order.
  std::vector<std::string> PlayedSounds() const;
  /// Host calls so far, as text ("vibrate(100)").
  std::vector<std::string> HostCalls() const { return host.CallTexts(); }

  carvex::World world;
  carvex::RecordingHostBridge host;
  carvex::NullAudioDevice* audio = nullptr;
  GameMgr* mgr = nullptr;
  carvex::SceneObject* knifeObject = nullptr;
  carvex::PhysicsBody* body = nullptr;
  PlayerControl* control = nullptr;
  carvex::SceneObject* bladeObject = nullptr;
  PlayerBlade* blade = nullptr;
  carvex::SceneObject* handleObject = nullptr;
  PlayerKnifeHandle* handle = nullptr;
  carvex::SceneObject* skins = nullptr;
  std::vector<carvex::SceneObject*> effects;
  /// Every slice event delivered, in order.
  std::vector<SliceEvent> slices;

 private:
  void OnSlice(carvex::Object* sender, const carvex::EventArgs& e);
};

}  // namespace gameplay_test
