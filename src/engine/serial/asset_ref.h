#pragma once
// AssetRef<T>: a component field that names an asset by path (a mesh, material, texture, sprite,
// sound or template) and holds it once a resolver for its kind has loaded it. Without a resolver
// for the kind, only the path is kept.
//
// The kind comes from AssetKindOf<T>: by default the asset type's own
// `static constexpr const char* kAssetKind = "material";`; modules may specialise it instead.

#include <memory>
#include <string>
#include <string_view>

namespace carvex {

template <typename T>
struct AssetKindOf {
  static constexpr std::string_view value = T::kAssetKind;
};

template <typename T>
class AssetRef {
 public:
  AssetRef() = default;
  explicit AssetRef(std::string path, std::shared_ptr<const T> asset = nullptr)
      : path_(std::move(path)), asset_(std::move(asset)) {}

  /// The asset path as written in the file ("Assets/Project/Prefabs/Table1.prefab"), or empty.
  const std::string& Path() const { return path_; }
  /// The loaded asset, or nullptr when none is set or it could not be loaded.
  const T* Get() const { return asset_.get(); }
  const std::shared_ptr<const T>& Shared() const { return asset_; }
  const T* operator->() const { return asset_.get(); }
  const T& operator*() const { return *asset_; }
  explicit operator bool() const { return asset_ != nullptr; }
  /// No path set at all.
  bool IsEmpty() const { return path_.empty(); }

  static constexpr std::string_view Kind() { return AssetKindOf<T>::value; }

  friend bool operator==(const AssetRef& a, const AssetRef& b) {
    return a.path_ == b.path_ && a.asset_ == b.asset_;
  }

 private:
  std::string path_;
  std::shared_ptr<const T> asset_;
};

}  // namespace carvex
