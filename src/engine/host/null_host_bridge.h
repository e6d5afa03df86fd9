#pragma once
// NullHostBridge: no host at all (headless runs without a simulated host). Calls go nowhere and
// return nothing; no message ever arrives. The first call says so in the log, once.

#include "engine/host/host_bridge.h"

namespace carvex {

class NullHostBridge final : public HostBridge {
 public:
  std::optional<std::string> CallStatic(std::string_view hostClass, std::string_view method,
                                        const HostArgs& args, HostReturn returns) override;

 private:
  bool told_ = false;
};

}  // namespace carvex
