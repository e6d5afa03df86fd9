#pragma once
// Registration of the game's own component types that the launch scene carries.

namespace carvex {
class ComponentTypes;
}

namespace Kestrel {

/// Registers "GameEntry", "BuiltinDataComponent", "AdManager", "RemoteConfigComponent",
/// "MainThreadDispatcher" and "QualityManager" with their scene fields, then the game UI's types
/// (RegisterGameUITypes). Safe to call more than once.
void RegisterGameTypes(carvex::ComponentTypes& types);

}  // namespace Kestrel
