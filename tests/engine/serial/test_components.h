/*
 * Defines the components that the serial tests load, copy and write, and the function that
 * describes them to a ComponentTypes registry. Between them the fields cover numbers, text, enums,
 * vectors, colours, lists, references and assets. A field takes part in loading and writing
 * through its entry in the registration, so a member such as created, which has none, stays plain
 * run-time state.
 */
#pragma once
// Small components, modelled on the game's knife, blade, targets and manager, that the serial
// tests describe, load, copy and write.

#include <string>
#include <vector>

#include "engine/serial/asset_ref.h"
#include "engine/serial/component_types.h"
#include "engine/serial/enum_names.h"
#include "engine/serial/object_template.h"

namespace carvex::serial_test {

enum class Mode { none = 0, up = 1, down = 2 };

/// A sound asset as an audio module might define one.
struct TestSound {
  // The kind name under which a resolver for this asset type is set.
  static constexpr const char* kAssetKind = "sound";
  std::string file;
};

class Blade : public Component {
 public:
  float sharpness = 1.0f;
  Ref<SceneObject> owner;
};

class KnifeControl : public Component {
 public:
  float force = 1.0f;
  int hits = 0;
  bool isFire = false;
  double weight = 0.0;
  std::string label;
  Mode mode = Mode::none;
  uint8_t level = 0;
  Vec2 v2{0.0f};
  Vec3 v3{0.0f};
  Vec4 v4{0.0f};
  Quat turn = QuatIdentity();
  Color tint;
  std::vector<float> speeds;
  std::vector<Mode> modes;
  Ref<SceneObject> skins;
  Ref<Blade> blade;
  std::vector<Ref<SceneObject>> effects;
  AssetRef<TestSound> sound;

  // What OnCreated saw: the fields and references must be set by then.
  bool created = false;
  float forceAtCreate = 0.0f;
  float bladeSharpnessAtCreate = 0.0f;
  SceneObject* bladeOwnerAtCreate = nullptr;
  int firstFrames = 0;

 protected:
  // Copies what is visible at this moment, so a test can later tell whether the fields were filled
  // in before the call. With an empty blade reference the two blade members keep their 0 and null.
  void OnCreated() override {
    created = true;
    forceAtCreate = force;
    if (blade) {
      bladeSharpnessAtCreate = blade->sharpness;
      bladeOwnerAtCreate = blade->owner.Get();
    }
  }
  // A counter and not a flag, so that a second call would show.
  void OnFirstFrame() override { ++firstFrames; }
};

class Spinner : public Component {
 public:
  float speed = 0.0f;
  Ref<SceneObject> pivot;
};

class TableInfo : public Component {
 public:
  Ref<Spinner> first;
  std::vector<Ref<SceneObject>> targets;
};

class GameManager : public Component {
 public:
  Ref<KnifeControl> knife;
  Ref<Spinner> finish;
  std::vector<AssetRef<ObjectTemplate>> tables;
};

/// A component with private fields, described by its own DescribeFields.
class Secretive : public Component {
 public:
  int Secret() const { return secret_; }
  // As a static member it may name the private secret_, which a lambda in RegisterTestTypes could
  // not.
  static void DescribeFields(Fields<Secretive>& f) { f.Field("secret", &Secretive::secret_); }

 private:
  int secret_ = 0;
};

/// A derived component that inherits its base's fields.
class HeavyBlade : public Blade {
 public:
  float mass = 1.0f;
};

// Safe to repeat on the same registry, where a second call changes nothing and logs no error.
inline void RegisterTestTypes(ComponentTypes& types) {
  RegisterEnumNames<Mode>({{"none", Mode::none}, {"up", Mode::up}, {"down", Mode::down}});
  types.Register<Blade>("Blade", [](Fields<Blade>& f) {
    f.Field("sharpness", &Blade::sharpness);
    f.Field("owner", &Blade::owner);
  });
  // The order of these calls is the order of FieldList and Inspect. A test reads entries 15 and 16
  // by index, so new fields belong at the end.
  types.Register<KnifeControl>("KnifeControl", [](Fields<KnifeControl>& f) {
    f.Field("force", &KnifeControl::force);
    f.Field("hits", &KnifeControl::hits);
    f.Field("isFire", &KnifeControl::isFire);
    f.Field("weight", &KnifeControl::weight);
    f.Field("label", &KnifeControl::label);
    f.Field("mode", &KnifeControl::mode);
    f.Field("level", &KnifeControl::level);
    f.Field("v2", &KnifeControl::v2);
    f.Field("v3", &KnifeControl::v3);
    f.Field("v4", &KnifeControl::v4);
    f.Field("turn", &KnifeControl::turn);
    f.Field("tint", &KnifeControl::tint);
    f.Field("speeds", &KnifeControl::speeds);
    f.Field("modes", &KnifeControl::modes);
    f.Field("skins", &KnifeControl::skins);
    f.Field("blade", &KnifeControl::blade);
    f.Field("effects", &KnifeControl::effects);
    f.Field("sound", &KnifeControl::sound);
  });
  types.Register<Spinner>("Spinner", [](Fields<Spinner>& f) {
    f.Field("speed", &Spinner::speed);
    f.Field("pivot", &Spinner::pivot);
  });
  types.Register<TableInfo>("TableInfo", [](Fields<TableInfo>& f) {
    f.Field("first", &TableInfo::first);
    f.Field("targets", &TableInfo::targets);
  });
  types.Register<GameManager>("GameManager", [](Fields<GameManager>& f) {
    f.Field("knife", &GameManager::knife);
    f.Field("finish", &GameManager::finish);
    f.Field("tables", &GameManager::tables);
  });
  // No lambda here, so the fields come from Secretive::DescribeFields.
  types.Register<Secretive>("Secretive");
  types.Register<HeavyBlade>("HeavyBlade", [](Fields<HeavyBlade>& f) {
    // Called before the class's own field, which puts sharpness and owner ahead of mass.
    f.Inherit<Blade>();
    f.Field("mass", &HeavyBlade::mass);
  });
}

}  // namespace carvex::serial_test
