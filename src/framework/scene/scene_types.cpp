/*
 * Binds the name "SceneManager" to its class, so the reader can create the component.
 */
#include "framework/scene/scene_types.h"

#include "engine/serial/component_types.h"
#include "framework/scene/scene_manager.h"

namespace carvex {

void RegisterSceneManagerTypes(ComponentTypes& types) { types.Register<SceneManager>("SceneManager"); }

}  // namespace carvex
