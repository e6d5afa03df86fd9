#pragma once
// Asset resolvers: how asset paths in templates and scenes become loaded assets. Each asset kind
// ("mesh", "material", "texture", "sprite", "sound", "template") has at most one resolver; the
// mesh, render, audio and UI modules plug theirs in at startup. Templates are resolved by the
// TemplateCache that reads the file.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

namespace carvex {

class AssetResolver {
 public:
  virtual ~AssetResolver() = default;
  /// The C++ type of the assets it yields; an AssetRef<T> field only takes a resolver for T.
  virtual std::type_index AssetType() const = 0;
  /// Finds or loads the asset at `path`; returns nullptr and says why in `error` when it
  /// cannot. Called on the main thread while a template or scene is read.
  virtual std::shared_ptr<const void> Load(const std::string& path, std::string& error) = 0;
};

/// Base for a resolver of assets of type T.
template <typename T>
class TypedAssetResolver : public AssetResolver {
 public:
  std::type_index AssetType() const final { return typeid(T); }
  std::shared_ptr<const void> Load(const std::string& path, std::string& error) final {
    return LoadAsset(path, error);
  }
  virtual std::shared_ptr<const T> LoadAsset(const std::string& path, std::string& error) = 0;
};

/// A resolver made from a function (loaders that already cache their assets).
template <typename T>
class FunctionAssetResolver final : public TypedAssetResolver<T> {
 public:
  using LoadFn = std::function<std::shared_ptr<const T>(const std::string& path, std::string& error)>;
  explicit FunctionAssetResolver(LoadFn load) : load_(std::move(load)) {}
  std::shared_ptr<const T> LoadAsset(const std::string& path, std::string& error) override {
    return load_(path, error);
  }

 private:
  LoadFn load_;
};

/// The resolvers by asset kind.
class AssetResolvers {
 public:
  /// Sets the resolver for `kind`, replacing any earlier one; nullptr removes it.
  void Set(std::string kind, std::shared_ptr<AssetResolver> resolver);
  template <typename T>
  void Set(std::string kind, typename FunctionAssetResolver<T>::LoadFn load) {
    Set(std::move(kind), std::make_shared<FunctionAssetResolver<T>>(std::move(load)));
  }
  /// The resolver for `kind`, or nullptr.
  AssetResolver* Find(std::string_view kind) const;

  /// The process-wide resolvers that TemplateCache uses unless given others.
  static AssetResolvers& Default();

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::shared_ptr<AssetResolver>, Hash, std::equal_to<>> byKind_;
};

}  // namespace carvex
