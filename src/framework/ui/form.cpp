/*
 * Builds a closed form record that knows its asset, object and logic; opening fills in the rest.
 */
#include "framework/ui/form.h"

#include "engine/scene/scene_object.h"
#include "framework/ui/form_logic.h"

namespace carvex {

Form::Form(std::string assetName, SceneObject& object, FormLogic& logic)
    : assetName_(std::move(assetName)), object_(&object), logic_(&logic) {}

}  // namespace carvex
