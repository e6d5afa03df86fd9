/*
 * Finds the stage an object belongs to through its parent chain.
 */
#include "engine/render/render_stage.h"

#include "engine/scene/scene_object.h"

namespace carvex {

RenderStage* RenderStage::Of(const SceneObject& object) { return object.GetComponentInParent<RenderStage>(); }

}  // namespace carvex
