#pragma once
// FormRun: level 1 of the real content played headless, with helpers to open the game's forms as
// the game does, tap their buttons at their centres on screen (the way a player and the bot tap),
// step game time, and read the saved records and the ad requests from the run.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

#include "content_run.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/serial/json.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "framework/setting/setting_manager.h"
#include "framework/ui/form_manager.h"
#include "game/frame/asset_util.h"
#include "game/frame/game_entry.h"
#include "game/gameplay/game_mgr.h"
#include "game/progress/player_service.h"
#include "game/ui/ui_extension.h"
#include "game/ui/win_form.h"

namespace e2e {

class FormRun : public ::testing::Test {
 protected:
  ContentRun run{{.tableTemplate = {}, .level = 1}};

  void SetUp() override {
    ASSERT_TRUE(run.Ready());
    // The progress singletons outlive a run: start every test from this run's fresh records
    // (level 1, no coins, the skins as the table gives them).
    PlayerService::Instance().InitData();
    PlayerService::Instance().ResetRunState();
  }

  carvex::FormManager& Ui() { return *Kestrel::GameEntry::UI(); }

  void Seconds(double s) { run.Step(static_cast<int>(std::lround(s / ContentRun::kFrame))); }

  /// Opens a form as the game does and steps until its OnOpen has run.
  template <typename F>
  F& Open(std::string_view asset, std::string_view group, bool multi = false) {
    Kestrel::UI::UIExtension::OpenUI(Kestrel::GameEntry::UI(), asset, group, multi, false);
    for (int i = 0; i < 10; ++i) {
      run.Step();
      if (auto* f = dynamic_cast<F*>(Kestrel::UI::UIExtension::GetUIForm(&Ui(), asset, group))) return *f;
    }
    ADD_FAILURE() << asset << " did not open";
    throw std::runtime_error("form not open");
  }

  /// Steps until `form` has finished opening and takes taps (result and shop forms ignore the
  /// presses of their first 0.3 s).
  template <typename F>
  F& Ready(F& form) {
    for (int i = 0; i < 60 && form.IgnoringPresses(); ++i) run.Step();
    EXPECT_FALSE(form.IgnoringPresses());
    return form;
  }

  /// The knife reached the finish with `finishCoins` coins shown on the finish table.
  WinForm& OpenWin(int finishCoins) {
    PlayerService::Instance().SetFinshTableGetCoinNum(finishCoins);
    GameMgr::Instance()->SetGameState(GameState::Win);
    return Open<WinForm>("Game/WinForm", "Middle");
  }

  /// A tap at a point given as fractions of the window from the bottom-left, seen next frame.
  void TapAt(carvex::Vec2 fraction) {
    carvex::Input& input = run.GetApp().GetWorld().GetInput();
    input.EnqueueTap(fraction * input.ScreenSize());
    run.Step();
  }

  /// The centre of an object of the form on screen, in pixels.
  carvex::Vec2 CentreOf(const carvex::Component& form, std::string_view path) {
    // Lay the UI out as a frame would draw it (grids place their cells then).
    carvex::World& world = run.GetApp().GetWorld();
    carvex::UISystem::Of(world)->BuildDrawList(world);
    carvex::SceneObject* o = form.GetObject().Find(path);
    EXPECT_NE(o, nullptr) << path;
    if (!o) return carvex::Vec2(-1.0f);
    EXPECT_TRUE(o->ActiveInHierarchy()) << path;
    return carvex::UIRect::Find(*o)->ScreenBounds().Center();
  }

  /// A tap on the centre of a button of the form, then one more frame.
  void TapOn(const carvex::Component& form, std::string_view path) {
    const carvex::Vec2 centre = CentreOf(form, path);
    run.GetApp().GetWorld().GetInput().EnqueueTap(centre);
    run.Step();
  }

  /// The stored user record, parsed.
  carvex::Json StoredUserData() {
    return carvex::Json::parse(Kestrel::GameEntry::Setting()->GetString("UserData", "null"));
  }
  carvex::Json StoredSkinData() {
    return carvex::Json::parse(Kestrel::GameEntry::Setting()->GetString("PlayerSkinData", "null"));
  }

  /// Ad requests of the run for a placement.
  size_t AdRequests(std::string_view placement) {
    size_t n = 0;
    for (const carvex::Json& line : run.TraceOf("ad_request")) n += line["placement"] == placement;
    return n;
  }
};

}  // namespace e2e
