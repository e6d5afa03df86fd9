#pragma once
// MapMgr: builds the playing field of a level, a row of tables ending with the finish table,
// restarts or advances levels, resets the knife and camera between them, and opens the
// evaluation popup on a perfect combo.

#include "engine/scene/component.h"

class MapMgr : public carvex::Component {
 public:
  /// Opens the evaluation popup "Game/EvaluateForm" in the group "Popup"; every call opens one
  /// more instance.
  void ShowEvalution();
};
