/*
 * Ends the life of a parsed template and makes live copies from it. Instantiate refuses a template
 * that is not loaded or is a scene, and a parent from another world; otherwise it copies the tree
 * dormant and then awakens it.
 */
#include "engine/serial/object_template.h"

#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "engine/serial/object_copier.h"

namespace carvex {

ObjectTemplate::ObjectTemplate(std::string path, const ComponentTypes& types)
    : path_(std::move(path)), types_(&types) {}

ObjectTemplate::~ObjectTemplate() { Release(); }

void ObjectTemplate::Release() {
  // roots_ points into store_, so it is emptied before the objects go.
  roots_.clear();
  // Destroys the parsed objects without hooks: they never ran.
  store_.reset();
  // A template still loading or already failed keeps its state, so an earlier read error is not
  // overwritten.
  if (state_ == State::Loaded) {
    state_ = State::Failed;
    error_ = SerialError{path_, {}, 0, 0, "released by its cache"};
  }
}

SceneObject* Instantiate(const ObjectTemplate& tmpl, World& world, SceneObject* parent) {
  if (!tmpl.IsLoaded()) {
    const SerialError* error = tmpl.Error();
    Log::Error(Str("cannot instantiate '", tmpl.Path(), "': ",
                   error ? error->ToString() : std::string("it is still being read")));
    return nullptr;
  }
  if (tmpl.IsScene() || tmpl.Roots().size() != 1) {
    Log::Error(Str("cannot instantiate '", tmpl.Path(), "': it is a scene; load it as one"));
    return nullptr;
  }
  if (parent && &parent->GetWorld() != &world) {
    Log::Error(Str("cannot instantiate '", tmpl.Path(), "' under '", parent->Name(),
                   "', which belongs to another world"));
    return nullptr;
  }
  ObjectCopier copier(tmpl.Types());
  SceneObject* root = copier.CopyDormant(tmpl.Roots(), world, parent).front();
  world.Awaken(*root);
  return root;
}

}  // namespace carvex
