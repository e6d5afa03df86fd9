/*
 * Keeps the state shared by the readers of one file: the JSON pointer of the current value, the
 * first failure, the root objects and the asset resolvers. Readers move the pointer before they
 * read, and errors and warnings take their position from it. References are looked up by name
 * among the roots, so SetRoots must come before FindObject.
 */
#include "engine/serial/read_context.h"

#include <typeindex>

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "engine/serial/asset_resolvers.h"
#include "engine/serial/component_types.h"
#include "engine/serial/json_source.h"
#include "engine/serial/object_template.h"

namespace carvex {

ReadContext::ReadContext(const ComponentTypes& types, const AssetResolvers* assets,
                         const JsonSource* source)
    : types_(&types), assets_(assets), source_(source) {}

void ReadContext::SetPointer(std::string pointer) {
  pointer_ = std::move(pointer);
  // The marks are lengths of the old pointer; kept, a later Pop would cut the new one at a wrong
  // place.
  marks_.clear();
}

void ReadContext::Push(std::string_view member) {
  marks_.push_back(pointer_.size());
  pointer_ += '/';
  pointer_ += EscapePointerToken(member);
}

void ReadContext::Push(size_t index) {
  // The mark is the length to return to: at "/children" it is 9, Push(0) gives "/children/0", and
  // Pop cuts back to 9 characters.
  marks_.push_back(pointer_.size());
  pointer_ += '/';
  pointer_ += std::to_string(index);
}

void ReadContext::Pop() {
  if (marks_.empty()) return;
  pointer_.resize(marks_.back());
  marks_.pop_back();
}

SerialError ReadContext::ErrorHere(std::string problem) const {
  if (source_) return source_->ErrorAt(pointer_, std::move(problem));
  return SerialError{{}, pointer_, 0, 0, std::move(problem)};
}

bool ReadContext::Fail(std::string problem) {
  // Later failures are often consequences of the first, so they do not replace it.
  if (!failed_) {
    failed_ = true;
    error_ = ErrorHere(std::move(problem));
  }
  return false;
}

void ReadContext::Warn(std::string_view problem) const {
  Log::Warning(ErrorHere(std::string(problem)).ToString());
}

SceneObject* ReadContext::FindObject(std::string_view path) {
  size_t slash = path.find('/');
  std::string_view rootName = path.substr(0, slash);
  SceneObject* current = nullptr;
  // With equal root names the first one wins.
  for (SceneObject* root : roots_)
    if (root->Name() == rootName) {
      current = root;
      break;
    }
  if (!current) {
    Fail(Str("bad reference '", path, "': no top-level object named '", rootName, "'"));
    return nullptr;
  }
  std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  while (!rest.empty()) {
    size_t next = rest.find('/');
    std::string_view part = rest.substr(0, next);
    rest = next == std::string_view::npos ? std::string_view{} : rest.substr(next + 1);
    // Doubled or trailing slashes are skipped: "Knife//Blade/" finds the same object as
    // "Knife/Blade".
    if (part.empty()) continue;
    SceneObject* child = current->Find(part);
    if (!child) {
      Fail(Str("bad reference '", path, "': '", current->Name(), "' has no child '", part, "'"));
      return nullptr;
    }
    current = child;
  }
  return current;
}

Component* ReadContext::FindComponent(SceneObject& object, std::string_view typeName,
                                      std::string_view path) {
  const ComponentType* type = types_->Find(typeName);
  if (!type) {
    Fail(Str("bad reference '", path, "': unknown component type '", typeName, "'"));
    return nullptr;
  }
  for (const auto& owned : object.Components()) {
    Component* c = owned.get();
    // The exact type must match; a component of a derived class is passed over.
    if (std::type_index(typeid(*c)) == type->Type()) return c;
  }
  Fail(Str("bad reference '", path, "': '", object.Name(), "' has no ", typeName));
  return nullptr;
}

bool ReadContext::LoadAsset(std::string_view kind, const std::type_info& type,
                            const std::string& path, std::shared_ptr<const void>& out) {
  out.reset();
  AssetResolver* resolver = nullptr;
  // The loading cache goes before the registry, and works even when assets_ is null.
  if (templates_ && kind == ObjectTemplate::kAssetKind) resolver = templates_;
  else if (assets_) resolver = assets_->Find(kind);
  if (!resolver) return true;
  // `out` has lost its static type, so a mismatch must be caught here, before a caller casts it.
  if (resolver->AssetType() != std::type_index(type)) {
    return Fail(Str("the resolver for ", kind, " assets yields ", DisplayTypeName(resolver->AssetType()),
                    ", not ", DisplayTypeName(type)));
  }
  std::string error;
  out = resolver->Load(path, error);
  if (!out) Warn(Str("cannot load ", kind, " '", path, "'", error.empty() ? "" : ": ", error));
  return true;
}

// Both parts are views into `path`, whose text must outlive them. "Knife/Blade" gives that object
// path and an empty type.
RefPath SplitRefPath(std::string_view path) {
  size_t colon = path.rfind(':');
  if (colon == std::string_view::npos) return {path, {}};
  return {path.substr(0, colon), path.substr(colon + 1)};
}

}  // namespace carvex
