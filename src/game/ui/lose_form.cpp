/*
 * Handles the two buttons of the lose form. A restart goes through the map manager held by
 * GameMgr, then closes the form and asks PlayerService for the ad.
 */
#include "game/ui/lose_form.h"

#include "engine/core/log.h"
#include "engine/serial/fields.h"
#include "engine/ui/ui_actions.h"
#include "game/gameplay/game_mgr.h"
#include "game/gameplay/map_mgr.h"
#include "game/progress/player_service.h"

void LoseForm::DescribeFields(carvex::Fields<LoseForm>& f) {
  f.Field("ObjMaskShake", &LoseForm::ObjMaskShake);
  f.Field("ObjMaskVoice", &LoseForm::ObjMaskVoice);
}

void LoseForm::RegisterActions() {
  carvex::UIActions::Register<LoseForm>("LoseForm", "ClickReStart", &LoseForm::ClickReStart);
  carvex::UIActions::Register<LoseForm>("LoseForm", "ClickClose", &LoseForm::ClickClose);
}

void LoseForm::ClickReStart() {
  GameMgr* mgr = GameMgr::Instance();
  // Without a GameMgr or its map manager only the new layout is skipped; the form still closes and
  // the ad is still requested.
  if (MapMgr* map = mgr ? mgr->_MapMgr.Get() : nullptr)
    map->RestartCurrentLevel();
  else
    carvex::Log::Warning("LoseForm: there is no level builder; the level is not laid out again");
  Close(true);
  PlayerService::Instance().ShowFullVideoAFail();
}

void LoseForm::ClickClose() { Close(true); }
