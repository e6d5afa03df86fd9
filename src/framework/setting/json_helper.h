#pragma once
// The JSON conversion the framework uses for every object it turns into text or back (stored
// records, build and version information). The framework knows no object layouts: the game installs
// one helper at start-up that knows its own types.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>

namespace carvex {

/// Converts objects of the types it knows to compact JSON text and back. Stateless implementations
/// may be shared freely; calls come from the main thread.
class JsonHelper {
 public:
  virtual ~JsonHelper() = default;

  /// Compact JSON text of `object`, whose exact type is `type`; nothing when the type is unknown.
  virtual std::optional<std::string> ToJson(const void* object, std::type_index type) const = 0;
  /// Fills `object` (a default-made `type`) from `json`: members in the text overwrite, members
  /// missing from it keep their values. False when the text does not fit or the type is unknown.
  virtual bool ToObject(std::string_view json, void* object, std::type_index type) const = 0;
  /// Whether objects of `type` convert at all (so a false ToObject means a bad text, not an
  /// unknown type). A helper that does not say is taken to know every type it is asked about.
  virtual bool Knows(std::type_index type) const {
    (void)type;
    return true;
  }

  /// Typed forms of the two calls above. A subclass that wants them on itself adds
  /// `using JsonHelper::ToJson; using JsonHelper::ToObject;`.
  template <typename T>
  std::optional<std::string> ToJson(const T& object) const {
    return ToJson(static_cast<const void*>(&object), std::type_index(typeid(T)));
  }
  template <typename T>
  std::optional<T> ToObject(std::string_view json) const {
    T object{};
    if (!ToObject(json, static_cast<void*>(&object), std::type_index(typeid(T)))) return std::nullopt;
    return object;
  }

  /// Makes `helper` the one every framework user of JSON goes through; nullptr removes it.
  static void Install(std::shared_ptr<const JsonHelper> helper);
  /// The installed helper, or nullptr when none is.
  static std::shared_ptr<const JsonHelper> Installed();
};

}  // namespace carvex
