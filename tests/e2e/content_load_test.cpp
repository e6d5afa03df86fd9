// The game's content as data: every template and the main scene load and come alive without a
// warning or an error, and what they hold fits the game (skins in skin-id order, sound ids of
// the sound table, cut-face textures that exist, every slicing option in use, tables that the
// knife can stick in).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "content_run.h"
#include "engine/mesh/mesh_shape.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_body.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/serial/template_cache.h"
#include "framework/datatable/data_table_manager.h"
#include "framework/resource/resource_manager.h"
#include "game/frame/game_entry.h"
#include "game/gameplay/game_mgr.h"
#include "game/gameplay/knife_target.h"
#include "game/gameplay/map_mgr.h"
#include "game/gameplay/player_blade.h"
#include "game/gameplay/player_control.h"
#include "game/gameplay/player_knife_handle.h"
#include "game/gameplay/target_rotator.h"
#include "game/level/dr_carvex_sound_info.h"
#include "game/level/dr_player_skin_info.h"
#include "support/log_capture.h"

namespace e2e {
namespace {

using carvex::SceneObject;

/// Every template under Assets/Project/Prefabs, as asset paths, sorted.
std::vector<std::string> AllTemplates() {
  std::vector<std::string> out;
  for (const auto& entry : std::filesystem::recursive_directory_iterator("Assets/Project/Prefabs"))
    if (entry.path().extension() == ".prefab") out.push_back(entry.path().generic_string());
  std::sort(out.begin(), out.end());
  return out;
}

/// A copy of the template in the running world, off to the side of the row of tables and of
/// every other copy (the ground is 80 m wide).
SceneObject* Place(const std::string& path) {
  static int placed = 0;
  SceneObject* object = Kestrel::GameEntry::Resource()->Templates().Instantiate(
      path, Kestrel::GameEntry::Resource()->GetWorld());
  if (object) object->GetTransform().SetPosition(carvex::Vec3(100.0f * static_cast<float>(++placed), 50.0f, 0.0f));
  return object;
}

bool HasTaggedCollider(const SceneObject& root, const std::string& tag) {
  std::vector<carvex::BoxCollider*> boxes;
  root.GetComponentsInChildren(boxes, true);
  return std::any_of(boxes.begin(), boxes.end(),
                     [&](carvex::BoxCollider* b) { return b->GetObject().CompareTag(tag) && !b->isTrigger; });
}

TEST(Content, EveryTemplateAndTheMainSceneLoadWithoutWarningsOrErrors) {
  carvex::testing::LogCapture logs;
  {
    ContentRun run({.tableTemplate = {}, .level = 1});  // the launch scene, then "Main" and level 1
    ASSERT_TRUE(run.Ready());
    const std::vector<std::string> templates = AllTemplates();
    ASSERT_GE(templates.size(), 8u + 7u + 3u);  // targets, tables, knife, platform, ground
    for (const std::string& path : templates) EXPECT_NE(Place(path), nullptr) << path;
    run.Step(5);  // first frames and physics steps of everything placed
  }
  for (const auto& line : logs.Lines()) EXPECT_EQ(line.level, carvex::LogLevel::Info) << line.text;
}

TEST(Content, FitsTheGame) {
  ContentRun run({.tableTemplate = {}, .level = 1});
  ASSERT_TRUE(run.Ready());
  carvex::DataTableManager& tables = *Kestrel::GameEntry::DataTable();

  // The knife: the skin models in skin-id order, each an extruded blade and a lathed handle.
  PlayerControl& knife = run.Knife();
  EXPECT_EQ(knife.Body()->constraints, PlayerControl::kFrozenConstraints);
  const auto skins = tables.GetDataTable<Kestrel::DRPlayerSkinInfo>()->GetAllDataRows();
  SceneObject* models = knife.KinfesParent.Get();
  ASSERT_NE(models, nullptr);
  ASSERT_EQ(models->ChildCount(), skins.size());
  for (size_t i = 0; i < skins.size(); ++i) {
    const SceneObject& model = *models->Child(i);
    EXPECT_EQ(model.Name(), skins[i]->Name()) << "child " << i << " is skin " << skins[i]->Id();
    EXPECT_EQ(model.ActiveSelf(), i == 0) << model.Name();
    std::vector<carvex::MeshShape*> shapes;
    model.GetComponentsInChildren(shapes, true);
    EXPECT_TRUE(std::any_of(shapes.begin(), shapes.end(),
                            [](auto* s) { return s->shape == "extrusion" && s->bevel > 0.0f; }))
        << model.Name() << " has no bevelled extruded blade";
    EXPECT_TRUE(std::any_of(shapes.begin(), shapes.end(), [](auto* s) { return s->shape == "lathe"; }))
        << model.Name() << " has no lathed handle";
  }
  // The HUD's empty cut bar asks for the level-0 blade effect; the stronger two stay hidden.
  ASSERT_EQ(knife.EffectObjs.size(), 3u);
  for (size_t i = 0; i < knife.EffectObjs.size(); ++i) {
    ASSERT_NE(knife.EffectObjs[i].Get(), nullptr);
    EXPECT_EQ(knife.EffectObjs[i]->ActiveSelf(), i == 0) << knife.EffectObjs[i]->Name();
  }
  const SceneObject& knifeObject = knife.GetObject();
  for (const char* part : {"Blade", "Handle"}) {
    const SceneObject* child = knifeObject.Find(part);
    ASSERT_NE(child, nullptr) << part;
    ASSERT_NE(child->GetComponent<carvex::BoxCollider>(), nullptr) << part;
    EXPECT_TRUE(child->GetComponent<carvex::BoxCollider>()->isTrigger) << part;
  }
  EXPECT_NE(knifeObject.Find("Blade")->GetComponent<PlayerBlade>(), nullptr);
  EXPECT_NE(knifeObject.Find("Handle")->GetComponent<PlayerKnifeHandle>(), nullptr);

  // The targets: every way of slicing in use, sounds of the sound table, textures that exist.
  std::set<int> soundIds;
  for (const auto* row : tables.GetDataTable<Kestrel::DRCarvexSoundInfo>()->GetAllDataRows())
    soundIds.insert(row->Id());
  std::set<DropTypes> drops;
  std::set<SlicePosTypes> planes;
  std::set<ExplosionTypes> explosions;
  int targetCount = 0;
  for (const auto& entry : std::filesystem::directory_iterator("Assets/Project/Prefabs/Targets")) {
    const std::string path = entry.path().generic_string();
    SceneObject* target = Place(path);
    ASSERT_NE(target, nullptr) << path;
    const KnifeTarget* slicing = target->GetComponent<KnifeTarget>();
    ASSERT_NE(slicing, nullptr) << path;
    ++targetCount;
    EXPECT_EQ(target->Tag(), "KnifeTarget") << path;
    EXPECT_NE(target->GetComponent<carvex::BoxCollider>(), nullptr) << path;
    ASSERT_NE(target->GetComponent<carvex::PhysicsBody>(), nullptr) << path;
    EXPECT_TRUE(target->GetComponent<carvex::PhysicsBody>()->isKinematic) << path;
    EXPECT_TRUE(soundIds.count(slicing->SoundId)) << path << ": sound " << slicing->SoundId;
    EXPECT_NE(slicing->SliceMat, nullptr) << path;
    EXPECT_FALSE(slicing->SliceTextures.empty()) << path;
    for (const std::string& texture : slicing->SliceTextures)
      EXPECT_TRUE(std::filesystem::exists(texture)) << path << ": " << texture;
    drops.insert(slicing->_DropTypes);
    planes.insert(slicing->_SlicePosTypes);
    explosions.insert(slicing->_ExplosionTypes);
  }
  EXPECT_GE(targetCount, 8);
  EXPECT_EQ(drops.size(), 3u);
  EXPECT_EQ(planes.size(), 2u);
  EXPECT_EQ(explosions.size(), 3u);

  // The tables: surfaces to stick in and targets on them; rotators and both combo markers
  // between them; the finish surface on the finish table.
  MapMgr& map = *GameMgr::Instance()->_MapMgr.Get();
  ASSERT_GE(map.TableEachList.size(), 6u);
  int rotators = 0, firsts = 0, lasts = 0;
  for (const auto& table : map.TableEachList) {
    SceneObject* placed = Place(table.Path());
    ASSERT_NE(placed, nullptr) << table.Path();
    EXPECT_TRUE(HasTaggedCollider(*placed, "SafeSpot")) << table.Path();
    EXPECT_NE(placed->GetComponentInChildren<KnifeTarget>(), nullptr) << table.Path();
    std::vector<TargetRotator*> r;
    placed->GetComponentsInChildren(r);
    rotators += static_cast<int>(r.size());
    firsts += placed->GetComponentInChildren<KnifeTargetComboFirst>() ? 1 : 0;
    lasts += placed->GetComponentInChildren<KnifeTargetComboLast>() ? 1 : 0;
  }
  EXPECT_GT(rotators, 0);
  EXPECT_GT(firsts, 0);
  EXPECT_GT(lasts, 0);
  SceneObject* finish = Place(map.FinishTable.Path());
  ASSERT_NE(finish, nullptr);
  EXPECT_TRUE(HasTaggedCollider(*finish, "SafeSpot_Finish"));
  EXPECT_NE(run.GetApp().GetWorld().Find("Ground_Death"), nullptr);
}

}  // namespace
}  // namespace e2e
