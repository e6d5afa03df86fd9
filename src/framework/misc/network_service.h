#pragma once
// NetworkService: named network channels. The game opens none; a channel here only records its
// name and whether it is connected (nothing connects until a socket layer exists).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/registry/framework_component.h"

namespace carvex {

class NetworkService : public FrameworkComponent {
 public:
  /// One named connection to a server.
  struct Channel {
    std::string name;
    bool connected = false;
  };

  /// Makes a channel; a taken or empty name is refused with a log line (nullptr).
  Channel* CreateChannel(std::string name);
  /// The channel of that name, or nullptr.
  Channel* GetChannel(std::string_view name) const;
  bool HasChannel(std::string_view name) const { return GetChannel(name) != nullptr; }
  bool DestroyChannel(std::string_view name);
  size_t ChannelCount() const { return channels_.size(); }

 private:
  std::vector<std::unique_ptr<Channel>> channels_;
};

}  // namespace carvex
