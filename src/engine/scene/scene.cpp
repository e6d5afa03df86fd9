/*
 * Creates and destroys scenes where SceneObject is complete, which destroying the roots requires.
 */
#include "engine/scene/scene.h"

#include "engine/scene/scene_object.h"

namespace carvex {

Scene::Scene(World& world, std::string name, std::string assetPath)
    : world_(&world), name_(std::move(name)), assetPath_(std::move(assetPath)) {}

Scene::~Scene() = default;

}  // namespace carvex
