#pragma once
// LoadedAsset: one asset as the resource manager hands it out — its kind ("text", "texture",
// "template", ...) and a shared, read-only value of whatever type the kind's loader made
// (TextAsset, BytesAsset, ObjectTemplate, a renderer's texture). Copying it shares the value.

#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>

namespace carvex {

class LoadedAsset {
 public:
  LoadedAsset() = default;
  LoadedAsset(std::string kind, std::shared_ptr<const void> value, std::type_index type)
      : kind_(std::move(kind)), value_(std::move(value)), type_(value_ ? type : typeid(void)) {}

  /// An asset of kind `kind` holding `value`.
  template <typename T>
  static LoadedAsset Of(std::string kind, std::shared_ptr<const T> value) {
    return LoadedAsset(std::move(kind), std::shared_ptr<const void>(std::move(value)), typeid(T));
  }

  /// The kind the asset was loaded as; empty for an empty asset.
  const std::string& Kind() const { return kind_; }
  /// The C++ type of the value (void when empty).
  std::type_index Type() const { return type_; }
  bool IsEmpty() const { return value_ == nullptr; }
  explicit operator bool() const { return value_ != nullptr; }

  /// Whether the value is exactly a T.
  template <typename T>
  bool Is() const {
    return value_ && type_ == std::type_index(typeid(T));
  }
  /// The value as a T, or nullptr when it is empty or of another type.
  template <typename T>
  const T* As() const {
    return Is<T>() ? static_cast<const T*>(value_.get()) : nullptr;
  }
  /// The value shared as a T, or nullptr when it is empty or of another type.
  template <typename T>
  std::shared_ptr<const T> Share() const {
    return Is<T>() ? std::static_pointer_cast<const T>(value_) : nullptr;
  }
  const std::shared_ptr<const void>& Raw() const { return value_; }

 private:
  std::string kind_;
  std::shared_ptr<const void> value_;
  std::type_index type_ = typeid(void);
};

}  // namespace carvex
