#pragma once
// HostClassHandle: one Java class of the host application, bound to the bridge that reaches it.
// The game's bridges (ads and vibration, the publisher's toolbox) keep one each; an unbound handle
// sends nothing.

#include <optional>
#include <string>
#include <string_view>

#include "engine/host/host_bridge.h"

namespace Kestrel::Utils {

class HostClassHandle {
 public:
  HostClassHandle() = default;
  /// `bridge` must outlive the handle; `className` is the class's slash-separated Java name.
  HostClassHandle(carvex::HostBridge* bridge, std::string_view className)
      : bridge_(bridge), className_(className) {}

  /// True when calls reach a host.
  bool Bound() const { return bridge_ != nullptr; }
  explicit operator bool() const { return Bound(); }
  /// The class's Java name (empty when unbound).
  std::string_view ClassName() const { return className_; }
  carvex::HostBridge* Bridge() const { return bridge_; }

  /// Calls a void static method; nothing happens when unbound.
  void CallStatic(std::string_view method, const carvex::HostArgs& args = {}) const {
    if (bridge_) bridge_->Call(className_, method, args);
  }
  /// Calls a static method returning a Java object and reads it through its toString(); nothing
  /// when unbound or when the method returns null.
  std::optional<std::string> CallStaticObject(std::string_view method,
                                              const carvex::HostArgs& args = {}) const {
    if (!bridge_) return std::nullopt;
    return bridge_->CallStatic(className_, method, args, carvex::HostReturn::Object);
  }

 private:
  carvex::HostBridge* bridge_ = nullptr;
  std::string_view className_;
};

}  // namespace Kestrel::Utils
