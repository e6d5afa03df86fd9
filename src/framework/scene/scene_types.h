#pragma once
// Registration of the scene module's component types with the template and scene reader.

namespace carvex {

class ComponentTypes;

/// Registers `SceneManager` as "SceneManager" (no fields). Safe to call more than once.
void RegisterSceneManagerTypes(ComponentTypes& types);

}  // namespace carvex
