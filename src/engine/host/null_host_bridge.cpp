/*
 * Answers each host call with an empty result and leaves its arguments unused, except that the
 * first call on a bridge object logs the class and method.
 */
#include "engine/host/null_host_bridge.h"

#include "engine/core/log.h"

namespace carvex {

std::optional<std::string> NullHostBridge::CallStatic(std::string_view hostClass,
                                                      std::string_view method, const HostArgs&,
                                                      HostReturn) {
  if (!told_) {
    told_ = true;
    Log::Info(Str("no host application: host calls are ignored (first: ", hostClass, ".",
                  method, ")"));
  }
  return std::nullopt;
}

}  // namespace carvex
