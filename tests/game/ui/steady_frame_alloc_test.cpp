// A steady frame of the form manager with game forms open in two groups — fades over, nothing
// loading, every form updated and laid out — allocates nothing on the heap.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/paths.h"
#include "engine/scene/world.h"
#include "engine/serial/component_types.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_types.h"
#include "framework/registry/component_registry.h"
#include "framework/resource/resource_manager.h"
#include "framework/ui/form_manager.h"
#include "framework/ui/form_types.h"
#include "game/frame/game_entry.h"
#include "game/ui/game_ui_types.h"
#include "game/ui/ugui_form.h"
#include "game/ui/ui_extension.h"
#include "support/allocation_counter.h"

namespace Kestrel::UI {
namespace {

// Form logic that counts its own updates, so the test can show that the measured frames really
// drove the form. A frame that skipped the form would allocate nothing either and prove nothing.
class TickingForm : public UGuiForm {
 public:
  int ticks = 0;

 protected:
  void OnUpdate(float elapseSeconds, float realElapseSeconds) override {
    UGuiForm::OnUpdate(elapseSeconds, realElapseSeconds);
    ++ticks;
  }
};

TEST(SteadyFrame, OpenGameFormsAllocateNothing) {
  carvex::ComponentTypes& types = carvex::ComponentTypes::Default();
  carvex::RegisterUITypes(types);
  carvex::RegisterFormTypes(types);
  RegisterGameUITypes(types);
  types.Register<TickingForm>("TickingForm");

  // mkdtemp replaces the trailing X characters in place, which is why the pattern is a writable
  // string passed through data().
  std::string pattern = (std::filesystem::temp_directory_path() / "carvex-steady-ui-XXXXXX").string();
  const std::string root = mkdtemp(pattern.data());
  // The asset root is shared by the whole process, so it is kept here and put back at the end.
  const std::string previous = carvex::Paths::AssetRoot();
  carvex::Paths::SetAssetRoot(root);
  std::filesystem::create_directories(root + "/Assets/Project/UI/UIPrefabs/Test");
  std::ofstream(root + "/Assets/Project/UI/UIPrefabs/Test/Ticking.prefab")
      << R"({"components": [{"type": "Canvas", "sortingOrder": 1}, {"type": "TickingForm"}],
             "children": [{"name": "Box", "components": [{"type": "Image", "shape": "RoundedRect"}]}]})";

  {
    // The world lives in an inner block so that it is destroyed before the asset root is restored
    // and the folder is deleted.
    carvex::World world;
    world.AddSystem<carvex::UISystem>();
    carvex::ComponentRegistry::Of(world);
    world.CreateObject("Resource").AddComponent<carvex::ResourceManager>();
    auto& ui = world.CreateObject("UI").AddComponent<carvex::FormManager>(carvex::FormManager::DefaultGroups(),
                                                                          "UGuiGroupHelper");
    world.CreateObject("UICamera", &world.CreateObject("Camera"));
    world.CreateObject("GameEntry").AddComponent<GameEntry>();
    world.Step(1.0 / 60.0);
    // Multi-instance opening is on, as one template has to be open twice in Middle and once more
    // in Popup.
    UIExtension::OpenUI(&ui, "Test/Ticking", "Middle", true, false, {});
    UIExtension::OpenUI(&ui, "Test/Ticking", "Middle", true, false, {});
    UIExtension::OpenUI(&ui, "Test/Ticking", "Popup", true, false, {});
    for (int i = 0; i < 40; ++i) world.Step(1.0 / 60.0);  // loads, opens, fades in
    UGuiForm* form = UIExtension::GetUIForm(&ui, "Test/Ticking", "Popup");
    ASSERT_NE(form, nullptr);
    // One draw list is built before counting, so that what the first build allocates falls outside
    // the measurement.
    carvex::UISystem::Of(world)->BuildDrawList(world);

    // Counting starts here, after 40 frames or about 0.67 s, which is well past the 0.3 s fade-in.
    carvex::testing::AllocationScope allocations;
    for (int i = 0; i < 60; ++i) {
      world.Step(1.0 / 60.0);
      carvex::UISystem::Of(world)->BuildDrawList(world);
    }
    EXPECT_EQ(allocations.Count(), 0u);
    // The 60 measured frames alone must give 60 ticks; the warm-up frames only add to them.
    EXPECT_GE(static_cast<TickingForm*>(form)->ticks, 60);
  }
  GameEntry::Clear();
  carvex::Paths::SetAssetRoot(previous);
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace Kestrel::UI
