// Stand-in for the level builder's evaluation popup while the builder has no source of its own.

#include "game/gameplay/map_mgr.h"

void MapMgr::ShowEvalution() {}
