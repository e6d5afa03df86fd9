/*
 * Takes prefab and scene text to live objects and back. A TemplateCache parses a file or inline
 * text into a template, Instantiate copies the template into a World, and ObjectWriter and Clone
 * go from live objects to text or to a second copy. The Serial fixture gives each test its own
 * type registry, resolvers, cache and world; the asset root is shared by the process and is put
 * back afterwards. Failures are checked both as the returned error and by counting the lines
 * logged.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/paths.h"
#include "engine/scene/world.h"
#include "engine/serial/component_types.h"
#include "engine/serial/object_copier.h"
#include "engine/serial/object_writer.h"
#include "engine/serial/read_context.h"
#include "engine/serial/template_cache.h"
#include "engine/serial/write_context.h"
#include "support/log_capture.h"
#include "test_components.h"

namespace carvex::serial_test {
namespace {

using ::testing::HasSubstr;
using testing::LogCapture;

constexpr double kFrame = 1.0 / 60.0;
const std::string kKnife = "Assets/Project/Prefabs/Knife.prefab";
const std::string kTarget = "Assets/Project/Prefabs/Target.prefab";
const std::string kTable = "Assets/Project/Prefabs/Table.prefab";
const std::string kMain = "Assets/Project/Scenes/Main.scene";

// Adds each comparison as 0 or 1. Warnings do not count, so a test can demand a warning and no
// error.
int ErrorLines(const LogCapture& log) {
  int n = 0;
  for (const auto& line : log.Lines()) n += line.level == LogLevel::Error;
  return n;
}

class Serial : public ::testing::Test {
 protected:
  // The asset root is static state shared by the test binary, so the old one is kept before it is
  // pointed at the fixtures. Types are registered before a test body loads anything, since an
  // unknown type name fails the load.
  void SetUp() override {
    previousRoot_ = Paths::AssetRoot();
    Paths::SetAssetRoot(CARVEX_SERIAL_FIXTURES);
    RegisterTestTypes(types_);
  }
  void TearDown() override { Paths::SetAssetRoot(previousRoot_); }

  // Loads through the cache and copies into world_. A template that failed to load gives null, so
  // callers check the pointer first.
  SceneObject* Make(const std::string& path, SceneObject* parent = nullptr) {
    return cache_.Instantiate(path, world_, parent);
  }

  std::string previousRoot_;
  ComponentTypes types_;
  AssetResolvers assets_;
  // Members are built in declaration order, so the registry and resolvers exist before the cache
  // takes them. The resolvers go in by pointer, which lets a test add one to assets_ later and
  // have the next load see it.
  TemplateCache cache_{types_, &assets_};
  World world_;
};

// --- Instantiating templates ---------------------------------------------------------------------

TEST_F(Serial, InstancesReferenceTheirOwnCopiesNotTheTemplate) {
  SceneObject& holder = world_.CreateObject("Holder");
  SceneObject* a = Make(kKnife, &holder);
  SceneObject* b = Make(kKnife);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->Parent(), &holder);

  for (SceneObject* knife : {a, b}) {
    auto* control = knife->GetComponent<KnifeControl>();
    ASSERT_NE(control, nullptr);
    // The reference must land on the Blade inside this same knife. One that led to the other knife
    // or to the template would make instances share state.
    EXPECT_EQ(control->blade.Get(), knife->Find("Blade")->GetComponent<Blade>());
    EXPECT_EQ(control->blade->owner.Get(), knife);
    EXPECT_EQ(control->skins.Get(), knife->Find("Skins"));
    ASSERT_EQ(control->effects.size(), 2u);
    EXPECT_EQ(control->effects[0].Get(), knife->Find("Blade/Fx0"));
    EXPECT_EQ(control->effects[1].Get(), knife->Find("Blade/Fx1"));
  }
  EXPECT_NE(a->GetComponent<KnifeControl>()->blade.Get(), b->GetComponent<KnifeControl>()->blade.Get());

  // Parsed once: the cached template is the same object, and nothing points into it.
  auto tmpl = cache_.Load(kKnife);
  ASSERT_TRUE(tmpl);
  // Equal addresses show that the second Load handed out the stored template.
  EXPECT_EQ(cache_.Load(kKnife).Value().get(), tmpl.Value().get());
  const SceneObject* proto = tmpl.Value()->Roots()[0];
  EXPECT_NE(a->GetComponent<KnifeControl>()->skins.Get(), proto->Find("Skins"));

  // Object members and the pose come across.
  EXPECT_EQ(a->Tag(), "Player");
  EXPECT_EQ(a->Layer(), 3);
  EXPECT_FALSE(a->Find("Blade/Fx1")->ActiveSelf());
  EXPECT_FALSE(a->Find("Skins/Skin2")->ActiveInHierarchy());
  EXPECT_EQ(a->GetComponent<KnifeControl>()->mode, Mode::up);
  Vec3 p = b->GetTransform().Position();
  EXPECT_NEAR(p.y, -3.77f, 1e-6f);
  Vec3 e = b->GetTransform().EulerAngles();  // a 197 degree turn about X reads back so
  // Past 90 degrees the X angle folds back: 180 - 197 = -17, which reads as 343, and Y and Z each
  // take a half turn to make up for it.
  EXPECT_NEAR(e.x, 343.0f, 1e-3f);
  EXPECT_NEAR(e.y, 180.0f, 1e-3f);
  EXPECT_NEAR(e.z, 180.0f, 1e-3f);
}

TEST_F(Serial, OnCreatedSeesFieldsAndReferencesThenFirstFrameFollows) {
  // OnCreated runs before Make returns and stores what it saw in the AtCreate members. The checks
  // read those and not the live fields, because a field filled in too late would look right by
  // now.
  SceneObject* knife = Make(kKnife);
  ASSERT_NE(knife, nullptr);
  auto* control = knife->GetComponent<KnifeControl>();
  EXPECT_TRUE(control->created);
  EXPECT_FLOAT_EQ(control->forceAtCreate, 8.0f);
  // The blade is a child, so its fields were set before the root's OnCreated ran.
  EXPECT_FLOAT_EQ(control->bladeSharpnessAtCreate, 2.5f);
  EXPECT_EQ(control->bladeOwnerAtCreate, knife);
  // Still zero, since OnFirstFrame waits for the first Step.
  EXPECT_EQ(control->firstFrames, 0);
  world_.Step(kFrame);
  EXPECT_EQ(control->firstFrames, 1);
}

TEST_F(Serial, NestedTemplatesTakeTheirOverrides) {
  // Left and Right both come from the Target prefab but are placed with different overrides, so
  // comparing them shows what an override changes.
  SceneObject* table = Make(kTable);
  ASSERT_NE(table, nullptr);
  SceneObject* left = table->Find("Left");
  SceneObject* right = table->Find("Right");
  ASSERT_TRUE(left && right);
  auto* ls = left->GetComponent<Spinner>();
  auto* rs = right->GetComponent<Spinner>();

  EXPECT_EQ(left->Tag(), "KnifeTarget");
  EXPECT_EQ(left->GetTransform().LocalPosition(), Vec3(-1, 0, 0));
  EXPECT_FLOAT_EQ(ls->speed, 45.0f);  // overridden
  EXPECT_FLOAT_EQ(rs->speed, 90.0f);  // the template's value
  EXPECT_FALSE(left->Find("Model")->ActiveSelf());
  EXPECT_TRUE(right->Find("Model")->ActiveSelf());
  EXPECT_EQ(left->Find("Model")->GetTransform().LocalScale(), Vec3(0.5f));
  EXPECT_EQ(right->Find("Model")->GetTransform().LocalScale(), Vec3(2.0f));
  // The nested template's own reference points into its own copy; an override may point
  // anywhere in the file that places the instance.
  EXPECT_EQ(ls->pivot.Get(), left->Find("Model"));
  // Right's pivot ends in Left's copy, so an override that holds a reference can only be resolved
  // once both instances exist.
  EXPECT_EQ(rs->pivot.Get(), left->Find("Model"));

  auto* info = table->GetComponent<TableInfo>();
  EXPECT_EQ(info->first.Get(), ls);
  ASSERT_EQ(info->targets.size(), 2u);
  EXPECT_EQ(info->targets[1].Get(), right);

  // Overrides change the instance, never the nested template.
  auto target = cache_.Load(kTarget);
  ASSERT_TRUE(target);
  // Left runs at 45 with its Model off, yet the cached Target must still read 90 with its Model
  // on. An override written into the shared template would leak into later instances.
  EXPECT_FLOAT_EQ(target.Value()->Roots()[0]->GetComponent<Spinner>()->speed, 90.0f);
  EXPECT_TRUE(target.Value()->Roots()[0]->Find("Model")->ActiveSelf());
}

TEST_F(Serial, CloneOfALiveObjectCopiesItsCurrentValues) {
  // Never passed to Register, so the copier has no field list for it.
  struct Unregistered : Component {};
  SceneObject* knife = Make(kKnife);
  ASSERT_NE(knife, nullptr);
  SceneObject& outside = world_.CreateObject("Outside");
  auto* control = knife->GetComponent<KnifeControl>();
  control->force = 11.0f;
  // The prefab gives two effects, so this one is index 2, and it refers to an object outside the
  // knife.
  control->effects.emplace_back(&outside);
  control->blade->sharpness = 4.0f;
  knife->Find("Blade/Fx0")->SetActive(false);
  knife->AddComponent<Unregistered>();

  LogCapture log;
  // The values above were changed after loading, so a copy taken from the cached template instead
  // of the live object would fail the checks below.
  SceneObject* copy = Clone(*knife, nullptr, types_);
  ASSERT_NE(copy, nullptr);
  auto* cc = copy->GetComponent<KnifeControl>();
  EXPECT_FLOAT_EQ(cc->force, 11.0f);
  // The copy's own OnCreated recorded 11, so the values were in place before it ran.
  EXPECT_FLOAT_EQ(cc->forceAtCreate, 11.0f);
  // References that point inside the copied tree move over to the copy.
  EXPECT_EQ(cc->blade.Get(), copy->Find("Blade")->GetComponent<Blade>());
  EXPECT_FLOAT_EQ(cc->blade->sharpness, 4.0f);
  EXPECT_EQ(cc->blade->owner.Get(), copy);
  EXPECT_EQ(cc->effects[0].Get(), copy->Find("Blade/Fx0"));
  EXPECT_EQ(cc->effects[2].Get(), &outside);  // outside the copied tree: kept
  EXPECT_FALSE(copy->Find("Blade/Fx0")->ActiveSelf());
  // A component of an unregistered type is left out and logged once; the rest of the clone still
  // goes through.
  EXPECT_EQ(copy->GetComponent<Unregistered>(), nullptr);
  EXPECT_EQ(log.Count("is not a registered type"), 1);
}

// --- Field values --------------------------------------------------------------------------------

void ExpectSameFields(const KnifeControl& a, const KnifeControl& b) {
  // Exact equality without a tolerance, because a value written as text must read back as the same
  // value. References compare by target, which works as both components were resolved against the
  // same root.
  EXPECT_EQ(a.force, b.force);
  EXPECT_EQ(a.hits, b.hits);
  EXPECT_EQ(a.isFire, b.isFire);
  EXPECT_EQ(a.weight, b.weight);
  EXPECT_EQ(a.label, b.label);
  EXPECT_EQ(a.mode, b.mode);
  EXPECT_EQ(a.level, b.level);
  EXPECT_EQ(a.v2, b.v2);
  EXPECT_EQ(a.v3, b.v3);
  EXPECT_EQ(a.v4, b.v4);
  EXPECT_EQ(a.turn, b.turn);
  EXPECT_EQ(a.tint, b.tint);
  EXPECT_EQ(a.speeds, b.speeds);
  EXPECT_EQ(a.modes, b.modes);
  EXPECT_EQ(a.skins, b.skins);
  EXPECT_EQ(a.blade, b.blade);
  // This ASSERT returns from the helper only, not from the calling test. It keeps the loop from
  // indexing past a shorter list.
  ASSERT_EQ(a.effects.size(), b.effects.size());
  for (size_t i = 0; i < a.effects.size(); ++i) EXPECT_EQ(a.effects[i], b.effects[i]);
  EXPECT_EQ(a.sound.Path(), b.sound.Path());
}

TEST_F(Serial, EveryFieldKindReadsAndWritesBackEqual) {
  // The enum is given once as the number 2 and elsewhere by name, and both must read as a Mode.
  // The value R/S:Blade is an object path, a colon and a component type; it names a child that
  // comes later in the text, so resolving it must not depend on text order. 255 is the largest
  // value that a uint8_t holds.
  auto loaded = cache_.LoadText("Assets/Inline/Kinds.prefab", R"({
    "name": "R",
    "components": [{
      "type": "KnifeControl", "force": 0.1, "hits": -3, "isFire": true, "weight": 2.5e10,
      "label": "刀 \"one\"", "mode": 2, "level": 255, "v2": [1, 2], "v3": [1, 2, 3],
      "v4": [1, 2, 3, 4], "turn": [0, 90, 0], "tint": "#FF800080", "speeds": [1.5, 2],
      "modes": ["down", "none"], "skins": "R/S", "blade": "R/S:Blade", "effects": ["R", "", null],
      "sound": "Assets/Sounds/Swing.ogg"
    }],
    "children": [{"name": "S", "components": [{"type": "Blade", "owner": "R"}]}]
  })");
  ASSERT_TRUE(loaded) << loaded.Error().ToString();
  SceneObject* r = Instantiate(*loaded.Value(), world_);
  ASSERT_NE(r, nullptr);
  auto* k = r->GetComponent<KnifeControl>();
  EXPECT_EQ(k->force, 0.1f);
  EXPECT_EQ(k->hits, -3);
  EXPECT_TRUE(k->isFire);
  EXPECT_EQ(k->weight, 2.5e10);
  EXPECT_EQ(k->label, "刀 \"one\"");
  EXPECT_EQ(k->mode, Mode::down);
  EXPECT_EQ(k->level, 255);
  EXPECT_EQ(k->v4, Vec4(1, 2, 3, 4));
  Vec3 forward = k->turn * Vec3(0, 0, 1);  // 90 degrees about Y takes +Z to +X
  EXPECT_NEAR(forward.x, 1.0f, 1e-6f);
  // Two hex digits per channel, alpha last: FF is 255, 80 is 128, 00 is 0 and the final 80 is 128.
  EXPECT_EQ(k->tint, Color::FromBytes(255, 128, 0, 128));
  EXPECT_EQ(k->speeds, (std::vector<float>{1.5f, 2.0f}));
  EXPECT_EQ(k->modes, (std::vector<Mode>{Mode::down, Mode::none}));
  EXPECT_EQ(k->skins.Get(), r->Find("S"));
  EXPECT_EQ(k->blade.Get(), r->Find("S")->GetComponent<Blade>());
  ASSERT_EQ(k->effects.size(), 3u);
  EXPECT_EQ(k->effects[0].Get(), r);
  EXPECT_TRUE(k->effects[1].IsEmpty() && k->effects[2].IsEmpty());
  EXPECT_EQ(k->sound.Path(), "Assets/Sounds/Swing.ogg");
  EXPECT_EQ(k->sound.Get(), nullptr);  // no sound resolver plugged in: the path alone

  const ComponentType* type = types_.Find<KnifeControl>();
  // The root list tells the writer where paths start, so r comes out as R and its child's Blade as
  // R/S:Blade.
  WriteContext out(types_, {r});
  Json written = type->Write(*k, out);
  // 0.1f widened to double would print as 0.10000000149011612, so the writer has to choose the
  // short text that reads back as the same float.
  EXPECT_EQ(written["force"].dump(), "0.1");
  EXPECT_EQ(written["mode"], "down");
  EXPECT_EQ(written["tint"], "#FF800080");
  EXPECT_EQ(written["blade"], "R/S:Blade");
  // Empty entries are written as null and keep their places, so the list still has three items
  // when read back.
  EXPECT_EQ(written["effects"].dump(), R"(["R",null,null])");

  // The second KnifeControl goes on the same object, so paths resolve against the same root. k is
  // used again afterwards, so adding a component must not move those already there.
  KnifeControl& copy = r->AddComponent<KnifeControl>();
  ReadContext in(types_, nullptr);
  in.SetRoots({r});
  ASSERT_TRUE(type->Read(copy, written, in)) << in.Error().ToString();
  ExpectSameFields(*k, copy);

  // The inspector lists the same fields with their kinds.
  Json view = type->Inspect(*k, out);
  ASSERT_EQ(view.size(), type->FieldList().size());
  EXPECT_EQ(view[0]["name"], "force");
  EXPECT_EQ(view[0]["kind"], "float");
  // Entries follow registration order from 0: skins is 14, blade 15, effects 16. A field
  // registered before them shifts these numbers.
  EXPECT_EQ(view[15]["name"], "blade");
  EXPECT_EQ(view[15]["kind"], "componentRef");
  EXPECT_EQ(view[16]["type"], "list<Ref<SceneObject>>");
}

TEST_F(Serial, WrittenTreeReadsBackAsTheSameTree) {
  SceneObject* table = Make(kTable);
  ASSERT_NE(table, nullptr);
  // These edits exist only on the live object, so finding them in the copy shows that the writer
  // reads current values, enabled state and layer included, and not the prefab.
  table->Find("Right")->GetComponent<Spinner>()->speed = 7.0f;
  table->GetTransform().SetLocalEulerAngles(Vec3(0, 30, 0));
  table->GetComponent<TableInfo>()->SetEnabled(false);
  table->SetLayer(5);

  std::string text = ObjectWriter(types_).WriteTemplate(*table).dump(2);
  auto again = cache_.LoadText("Assets/Inline/TableCopy.prefab", text);
  ASSERT_TRUE(again) << again.Error().ToString() << "\n" << text;
  SceneObject* copy = Instantiate(*again.Value(), world_);
  ASSERT_NE(copy, nullptr);

  SceneObject* left = copy->Find("Left");
  SceneObject* right = copy->Find("Right");
  ASSERT_TRUE(left && right);
  EXPECT_FLOAT_EQ(right->GetComponent<Spinner>()->speed, 7.0f);
  // 45 came from an override when the table was first loaded, and the written form has to carry it
  // as well.
  EXPECT_FLOAT_EQ(left->GetComponent<Spinner>()->speed, 45.0f);
  // The reference from one child into the other must find its target in the new tree, not in the
  // table it was written from.
  EXPECT_EQ(right->GetComponent<Spinner>()->pivot.Get(), left->Find("Model"));
  EXPECT_EQ(copy->GetComponent<TableInfo>()->first.Get(), left->GetComponent<Spinner>());
  EXPECT_FALSE(left->Find("Model")->ActiveSelf());
  EXPECT_EQ(right->Find("Model")->GetTransform().LocalScale(), Vec3(2.0f));
  EXPECT_EQ(left->Tag(), "KnifeTarget");
  EXPECT_NEAR(copy->GetTransform().EulerAngles().y, 30.0f, 1e-3f);
  EXPECT_FALSE(copy->GetComponent<TableInfo>()->Enabled());
  EXPECT_EQ(copy->Layer(), 5);
}

TEST_F(Serial, AssetFieldsLoadThroughTheResolverOfTheirKind) {
  auto swing = std::make_shared<TestSound>(TestSound{"swing.ogg"});
  // The name matches TestSound::kAssetKind. The resolver returns the asset, or null with a reason
  // in error, and that reason ends up in the logged warning.
  assets_.Set<TestSound>("sound", [&](const std::string& path, std::string& error)
                                      -> std::shared_ptr<const TestSound> {
    if (path == "Assets/Sounds/Swing.ogg") return swing;
    error = "no such sound";
    return nullptr;
  });
  LogCapture log;
  // R names a sound the resolver knows and C one it refuses, so one load shows both outcomes side
  // by side.
  auto loaded = cache_.LoadText("Assets/Inline/Sounds.prefab", R"({"name": "R",
    "components": [{"type": "KnifeControl", "sound": "Assets/Sounds/Swing.ogg"}],
    "children": [{"name": "C", "components": [{"type": "KnifeControl", "sound": "Assets/Sounds/Gone.ogg"}]}]})");
  ASSERT_TRUE(loaded) << loaded.Error().ToString();
  SceneObject* r = Instantiate(*loaded.Value(), world_);
  // Equal addresses show that the field shares the resolver's object and holds no copy of it.
  EXPECT_EQ(r->GetComponent<KnifeControl>()->sound.Get(), swing.get());
  // A missing asset is a warning: the path stays, the asset is empty.
  const auto& gone = r->Find("C")->GetComponent<KnifeControl>()->sound;
  EXPECT_EQ(gone.Path(), "Assets/Sounds/Gone.ogg");
  EXPECT_EQ(gone.Get(), nullptr);
  EXPECT_EQ(log.Count("cannot load sound 'Assets/Sounds/Gone.ogg': no such sound"), 1);
  EXPECT_EQ(ErrorLines(log), 0);

  // A resolver of the wrong type for the kind fails the load.
  assets_.Set<int>("sound", [](const std::string&, std::string&) { return std::make_shared<const int>(1); });
  // The int resolver has replaced the earlier one for the same kind. The name is also the same as
  // before, but LoadText parses the text it is given and does not answer with the earlier
  // template.
  auto wrong = cache_.LoadText("Assets/Inline/Sounds.prefab", R"({"name": "R",
    "components": [{"type": "KnifeControl", "sound": "Assets/Sounds/Swing.ogg"}]})");
  ASSERT_FALSE(wrong);
  // Type names are printed without the leading carvex namespace.
  EXPECT_THAT(wrong.Error().problem, HasSubstr("yields int, not serial_test::TestSound"));
}

TEST_F(Serial, RegistrationIsIdempotentRefusesClashesAndInherits) {
  LogCapture log;
  RegisterTestTypes(types_);  // a second call of a registration function changes nothing
  EXPECT_EQ(ErrorLines(log), 0);
  // Spinner already has a name, so a second one is refused.
  EXPECT_EQ(types_.Register<Spinner>("Rotor", [](Fields<Spinner>&) {}), nullptr);
  // The opposite clash: the name already belongs to another class.
  EXPECT_EQ(types_.Register<TableInfo>("Spinner", [](Fields<TableInfo>&) {}), nullptr);
  EXPECT_EQ(ErrorLines(log), 2);
  // A refused call returns null, logs one error and leaves the first registration standing.
  EXPECT_EQ(types_.Find("Spinner")->Type(), std::type_index(typeid(Spinner)));

  const ComponentType* heavy = types_.Find<HeavyBlade>();
  ASSERT_NE(heavy, nullptr);
  std::vector<std::string> names;
  for (const auto& f : heavy->FieldList()) names.push_back(f->Name());
  // Inherited fields come first in the base's order, then the class's own.
  EXPECT_EQ(names, (std::vector<std::string>{"sharpness", "owner", "mass"}));

  auto loaded = cache_.LoadText("Assets/Inline/Heavy.prefab", R"({"name": "R", "components": [
    {"type": "HeavyBlade", "sharpness": 3, "owner": "R", "mass": 2},
    {"type": "Secretive", "secret": 42}]})");
  ASSERT_TRUE(loaded) << loaded.Error().ToString();
  SceneObject* r = Instantiate(*loaded.Value(), world_);
  auto* blade = r->GetComponent<HeavyBlade>();
  EXPECT_FLOAT_EQ(blade->sharpness, 3.0f);
  EXPECT_EQ(blade->owner.Get(), r);
  EXPECT_FLOAT_EQ(blade->mass, 2.0f);
  EXPECT_EQ(r->GetComponent<Secretive>()->Secret(), 42);
}

// --- Scenes --------------------------------------------------------------------------------------

TEST_F(Serial, SceneLoadsAdditivelyAndUnloadsAtTheEndOfTheFrame) {
  // Kept for comparison: loading a scene adds it beside the active one and must not make it
  // active.
  Scene& before = world_.ActiveScene();
  SceneObject& existing = world_.CreateObject("Existing");
  auto loaded = cache_.LoadScene(kMain, world_);
  ASSERT_TRUE(loaded) << loaded.Error().ToString();
  Scene* scene = loaded.Value();
  EXPECT_EQ(scene->Name(), "Main");
  EXPECT_EQ(scene->AssetPath(), kMain);
  EXPECT_EQ(scene->RootCount(), 3u);
  EXPECT_EQ(&world_.ActiveScene(), &before);

  SceneObject* knife = world_.Find("Knife");
  ASSERT_NE(knife, nullptr);
  EXPECT_EQ(knife->GetScene(), scene);
  // An instance may add components of its own; their paths see the instance's objects.
  auto* added = knife->GetComponent<Spinner>();
  ASSERT_NE(added, nullptr);
  EXPECT_FALSE(added->Enabled());
  EXPECT_EQ(added->pivot.Get(), knife->Find("Blade"));
  auto* manager = world_.FindComponent<GameManager>();
  ASSERT_NE(manager, nullptr);
  // The manager refers to other objects of the scene, down to a component in an instance nested
  // under Level/Table, so these references need the whole scene in place.
  EXPECT_EQ(manager->knife.Get(), knife->GetComponent<KnifeControl>());
  EXPECT_EQ(manager->finish.Get(), world_.Find("Level/Table/Right")->GetComponent<Spinner>());
  EXPECT_EQ(world_.Find("Level/Table")->GetTransform().Position(), Vec3(0, -3, 20));

  // A template named in a field is loaded with the scene and can be instantiated from it.
  ASSERT_EQ(manager->tables.size(), 1u);
  ASSERT_TRUE(manager->tables[0]);
  SceneObject* level = world_.Find("Level");
  // The new table goes under Level, which belongs to the loaded scene, so unloading that scene has
  // to take it along.
  SceneObject* extra = Instantiate(*manager->tables[0], world_, level);
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(extra->Parent(), level);

  // Copied to a local, because the manager that holds the original goes away with the scene.
  Ref<KnifeControl> control = manager->knife;
  Ref<SceneObject> extraRef(extra);
  world_.UnloadScene(*scene);
  EXPECT_TRUE(control);  // removal waits for the end of the frame
  // Step ends the frame and carries out the removal. From then on the references test false
  // instead of dangling.
  world_.Step(kFrame);
  EXPECT_FALSE(control);
  EXPECT_FALSE(extraRef);
  EXPECT_EQ(world_.Find("Knife"), nullptr);
  EXPECT_EQ(world_.GetScene("Main"), nullptr);
  EXPECT_EQ(world_.Find("Existing"), &existing);
}

TEST_F(Serial, TemplateFileIsNotAScene) {
  LogCapture log;
  // The knife prefab loads well as a template, so the refusal comes from the kind of file alone.
  auto loaded = cache_.LoadScene(kKnife, world_);
  ASSERT_FALSE(loaded);
  EXPECT_THAT(loaded.Error().ToString(), HasSubstr("Knife.prefab: not a scene file"));
  EXPECT_EQ(ErrorLines(log), 1);
}

// --- Errors --------------------------------------------------------------------------------------

TEST_F(Serial, MalformedFilesNameTheirFileLineColumnAndMember) {
  LogCapture log;
  auto syntax = cache_.Load("Assets/Project/Prefabs/BadSyntax.prefab");
  ASSERT_FALSE(syntax);
  // Line 4 is `    {"type": "Blade" "sharpness": 1}`: the parser stops at the end of the
  // string that should have followed a comma.
  EXPECT_EQ(syntax.Error().file, "Assets/Project/Prefabs/BadSyntax.prefab");
  EXPECT_EQ(syntax.Error().line, 4);
  // Columns count from 1. The indent, the type member and the space after it fill columns 1 to 21,
  // and "sharpness" with its quotes takes 22 to 32, so the closing quote is at 32.
  EXPECT_EQ(syntax.Error().column, 32);
  EXPECT_THAT(syntax.Error().problem, HasSubstr("syntax error"));

  auto field = cache_.Load("Assets/Project/Prefabs/BadField.prefab");
  ASSERT_FALSE(field);
  // Indexes in the pointer count from 0: the third child, its first component, the member force.
  EXPECT_EQ(field.Error().pointer, "/children/2/components/0/force");
  EXPECT_EQ(field.Error().line, 10);
  EXPECT_EQ(field.Error().column, 43);
  EXPECT_EQ(field.Error().problem, "expected a number, got string \"fast\"");
  EXPECT_EQ(field.Error().ToString(),
            "Assets/Project/Prefabs/BadField.prefab:10:43 (/children/2/components/0/force): "
            "expected a number, got string \"fast\"");

  EXPECT_EQ(ErrorLines(log), 2);
  EXPECT_EQ(log.Count("BadSyntax.prefab:4:32"), 1);
  // The failure is cached: asking again answers the same error without a new line, and
  // instantiating it fails with one line.
  EXPECT_EQ(cache_.Load("Assets/Project/Prefabs/BadField.prefab").Error().line, 10);
  EXPECT_EQ(ErrorLines(log), 2);
  EXPECT_EQ(Make("Assets/Project/Prefabs/BadField.prefab"), nullptr);
  EXPECT_EQ(ErrorLines(log), 3);
}

TEST_F(Serial, BadValuesAreReportedAtTheirMember) {
  // One inline text with the place and message its load must report. The pointer must match whole,
  // while problem only has to occur within the message.
  struct Case {
    const char* text;
    const char* pointer;
    const char* problem;
  };
  // A component without a type is reported at the component itself, a bad list entry at its index
  // and a bad override at its key. In such a key the part before the colon is an object path
  // within the instance, so :Spinner.speed means the Spinner on the instance's root, while
  // Hilt:Spinner.speed looks for a child named Hilt. The value 256 is one past what a uint8_t
  // holds.
  const Case cases[] = {
      {R"({"components": [{"type": "Knive"}]})", "/components/0/type",
       "unknown component type 'Knive'"},
      {R"({"components": [{"force": 1}]})", "/components/0", "needs a \"type\""},
      {R"({"name": "R", "components": [{"type": "Blade", "owner": "R/Hilt"}]})",
       "/components/0/owner", "bad reference 'R/Hilt': 'R' has no child 'Hilt'"},
      {R"({"name": "R", "components": [{"type": "Blade", "owner": "Q"}]})", "/components/0/owner",
       "no top-level object named 'Q'"},
      {R"({"name": "R", "components": [{"type": "KnifeControl", "blade": "R:KnifeControl"}]})",
       "/components/0/blade", "a KnifeControl is not a serial_test::Blade"},
      {R"({"name": "R", "components": [{"type": "KnifeControl", "blade": "R"}]})",
       "/components/0/blade", "'R' has no serial_test::Blade"},
      {R"({"children": [{"template": "Assets/Project/Prefabs/Nowhere.prefab"}]})",
       "/children/0/template", "Nowhere.prefab': missing file"},
      {R"({"components": [{"type": "KnifeControl", "mode": "sideways"}]})", "/components/0/mode",
       "expected one of: none, up, down"},
      {R"({"components": [{"type": "KnifeControl", "hits": 2.5}]})", "/components/0/hits",
       "expected an integer"},
      {R"({"components": [{"type": "KnifeControl", "level": 256}]})", "/components/0/level",
       "out of range"},
      {R"({"components": [{"type": "KnifeControl", "v3": [1, 2]}]})", "/components/0/v3",
       "expected an array of 3 numbers"},
      {R"({"components": [{"type": "KnifeControl", "speeds": [1, "x"]}]})",
       "/components/0/speeds/1", "expected a number"},
      {R"({"components": [{"type": "KnifeControl", "tint": "#12345"}]})", "/components/0/tint",
       "expected a colour"},
      {R"({"children": [{"template": "Assets/Project/Prefabs/Target.prefab",
           "overrides": {"Hilt:Spinner.speed": 1}}]})",
       "/children/0/overrides/Hilt:Spinner.speed", "the instance has no object 'Hilt'"},
      {R"({"children": [{"template": "Assets/Project/Prefabs/Target.prefab",
           "overrides": {":Spinner.speed": "fast"}}]})",
       "/children/0/overrides/:Spinner.speed", "expected a number"},
      {R"({"children": [{"template": "Assets/Project/Prefabs/Target.prefab",
           "overrides": {"Model.colour": 1}}]})",
       "/children/0/overrides/Model.colour", "unknown object property 'colour'"},
      {R"({"name": "A/B"})", "/name", "holds '/'"},
      {R"({"scene": "S", "objects": {}})", "/objects", "expected an array of root objects"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new capture for each case, so that the single error line is not counted together with
    // those of earlier cases.
    LogCapture log;
    auto loaded = cache_.LoadText("Assets/Inline/Bad.prefab", c.text);
    // A text that loads by mistake ends the whole test here, since there would be no error to
    // inspect below.
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.Error().file, "Assets/Inline/Bad.prefab");
    EXPECT_EQ(loaded.Error().pointer, c.pointer);
    EXPECT_GT(loaded.Error().line, 0);
    EXPECT_THAT(loaded.Error().problem, HasSubstr(c.problem));
    EXPECT_EQ(ErrorLines(log), 1);
    EXPECT_EQ(log.Count("Assets/Inline/Bad.prefab:"), 1);
  }
}

TEST_F(Serial, UnknownMembersWarnAndAreIgnored) {
  LogCapture log;
  auto loaded = cache_.LoadText("Assets/Inline/Typo.prefab", R"({"name": "R", "colour": 1,
    "components": [{"type": "Blade", "sharpnes": 3, "sharpness": 2}]})");
  ASSERT_TRUE(loaded) << loaded.Error().ToString();
  // The position is that of the value: on the text's second line "sharpnes" with its quotes spans
  // columns 38 to 47, the colon is 48 and the 3 is at 50.
  EXPECT_EQ(log.Count("Typo.prefab:2:50 (/components/0/sharpnes): unknown field 'sharpnes' of Blade"), 1);
  EXPECT_EQ(log.Count("unknown object member 'colour'"), 1);
  EXPECT_EQ(ErrorLines(log), 0);
  EXPECT_FLOAT_EQ(loaded.Value()->Roots()[0]->GetComponent<Blade>()->sharpness, 2.0f);
}

TEST_F(Serial, TemplateCycleIsAnErrorButASelfReferenceInAFieldIsNot) {
  LogCapture log;
  auto cycle = cache_.Load("Assets/Project/Prefabs/CycleA.prefab");
  ASSERT_FALSE(cycle);
  // CycleB closes the loop, but the error names the file that was asked for and the child in it
  // that led there.
  EXPECT_EQ(cycle.Error().file, "Assets/Project/Prefabs/CycleA.prefab");
  EXPECT_EQ(cycle.Error().pointer, "/children/0/template");
  EXPECT_THAT(cycle.Error().problem,
              HasSubstr("template cycle: Assets/Project/Prefabs/CycleA.prefab -> "
                        "Assets/Project/Prefabs/CycleB.prefab -> "
                        "Assets/Project/Prefabs/CycleA.prefab"));
  // One line for the whole chain, not one for each file on the way.
  EXPECT_EQ(ErrorLines(log), 1);

  // This prefab names itself in its tables field. Nesting would expand without end, while a field
  // only refers to the template, so nothing is copied until it is instantiated.
  auto spawner = cache_.Load("Assets/Project/Prefabs/Spawner.prefab");
  ASSERT_TRUE(spawner) << spawner.Error().ToString();
  SceneObject* first = Instantiate(*spawner.Value(), world_);
  ASSERT_NE(first, nullptr);
  const auto& self = first->GetComponent<GameManager>()->tables.at(0);
  // The field leads back to the very template in the cache, not to a second one built for the
  // inner mention.
  EXPECT_EQ(self.Get(), spawner.Value().get());
  EXPECT_NE(Instantiate(*self, world_), nullptr);
}

}  // namespace
}  // namespace carvex::serial_test
