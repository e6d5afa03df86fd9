#pragma once
// ReadContext: what a field needs while it reads its value from a file: where in the file it is
// (for error messages), the objects that reference paths resolve against, and the asset
// resolvers. The first failure is kept; warnings are logged at once, one line each.

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/serial/serial_error.h"

namespace carvex {

class AssetResolver;
class AssetResolvers;
class Component;
class ComponentTypes;
class JsonSource;
class SceneObject;

class ReadContext {
 public:
  /// `source` (may be null) gives the file name and positions for messages; `assets` may be null
  /// (asset fields then keep only their paths).
  ReadContext(const ComponentTypes& types, const AssetResolvers* assets,
              const JsonSource* source = nullptr);

  const ComponentTypes& Types() const { return *types_; }

  // --- Where in the file -----------------------------------------------------------------------

  /// JSON pointer of the value being read, e.g. "/children/0/components/1/force".
  const std::string& Pointer() const { return pointer_; }
  void SetPointer(std::string pointer);
  void Push(std::string_view member);
  void Push(size_t index);
  void Pop();

  /// Pushes one pointer token for its lifetime.
  class Scope {
   public:
    Scope(ReadContext& ctx, std::string_view member) : ctx_(ctx) { ctx.Push(member); }
    Scope(ReadContext& ctx, size_t index) : ctx_(ctx) { ctx.Push(index); }
    ~Scope() { ctx_.Pop(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    ReadContext& ctx_;
  };

  // --- Problems ------------------------------------------------------------------------------

  /// Records a failure at the current pointer (only the first one is kept); returns false so
  /// that readers can `return ctx.Fail(...)`.
  bool Fail(std::string problem);
  /// Logs one warning line at the current pointer; reading goes on.
  void Warn(std::string_view problem) const;
  bool Failed() const { return failed_; }
  const SerialError& Error() const { return error_; }
  /// The error a failure at the current pointer would give, with its position.
  SerialError ErrorHere(std::string problem) const;

  // --- References ----------------------------------------------------------------------------

  /// The top-level objects of the file: paths start with one of their names ("Knife/Blade").
  void SetRoots(std::vector<SceneObject*> roots) { roots_ = std::move(roots); }
  const std::vector<SceneObject*>& Roots() const { return roots_; }
  /// The object at `path`, or nullptr after recording a failure that names the missing part.
  SceneObject* FindObject(std::string_view path);
  /// The first component registered as `typeName` on `object`, or nullptr after a failure.
  /// `path` is the whole reference, for the message.
  Component* FindComponent(SceneObject& object, std::string_view typeName, std::string_view path);

  // --- Assets --------------------------------------------------------------------------------

  /// Resolves template references through the loading cache rather than the registry.
  void SetTemplateResolver(AssetResolver* resolver) { templates_ = resolver; }
  /// Loads the asset at `path` through the resolver of `kind` into `out`. A resolver that cannot
  /// load it leaves `out` empty with a warning; no resolver for the kind leaves it empty quietly.
  /// Returns false (a failure) only when the resolver yields another type than `type`.
  bool LoadAsset(std::string_view kind, const std::type_info& type, const std::string& path,
                 std::shared_ptr<const void>& out);

 private:
  const ComponentTypes* types_;
  const AssetResolvers* assets_;
  const JsonSource* source_;
  AssetResolver* templates_ = nullptr;
  std::string pointer_;
  std::vector<size_t> marks_;
  std::vector<SceneObject*> roots_;
  bool failed_ = false;
  SerialError error_;
};

/// Splits a component reference "Knife/Blade:PlayerBlade" at its last ':' into the object path
/// and the type name (empty when there is no ':').
struct RefPath {
  std::string_view object;
  std::string_view type;
};
RefPath SplitRefPath(std::string_view path);

}  // namespace carvex
