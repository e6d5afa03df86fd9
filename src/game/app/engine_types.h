#pragma once
// Registration of the engine component types that templates and scenes name, for the engine
// modules that have no registration function of their own (camera, physics), plus the UI
// module's own.

namespace carvex {

class ComponentTypes;

/// Registers "Camera", "PhysicsBody", "Collider" (the abstract base, for its "isTrigger"),
/// "BoxCollider" and every UI type (RegisterUITypes), with their scene fields. Safe to call more
/// than once.
void RegisterEngineTypes(ComponentTypes& types);

}  // namespace carvex
