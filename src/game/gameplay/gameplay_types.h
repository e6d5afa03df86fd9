#pragma once
// Registers the knife gameplay's components and enums with the template and scene reader, so that
// scenes and templates can name them and set their fields.

namespace carvex {
class ComponentTypes;
}

/// Registers GameMgr, PlayerControl, PlayerBlade, PlayerKnifeHandle and CameraFollower with their
/// scene fields, and the names of GameState and the knife's state and action enums. Running it
/// twice is harmless.
void RegisterGameplayTypes(carvex::ComponentTypes& types);
