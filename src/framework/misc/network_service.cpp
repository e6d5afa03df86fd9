/*
 * Keeps the channels in a plain list searched by name, which CreateChannel relies on to keep names
 * unique.
 */
#include "framework/misc/network_service.h"

#include <algorithm>

#include "engine/core/log.h"

namespace carvex {

NetworkService::Channel* NetworkService::CreateChannel(std::string name) {
  if (name.empty() || HasChannel(name)) {
    Log::Error(Str("NetworkService: cannot make a channel named '", name,
                   "' (empty or taken)"));
    return nullptr;
  }
  // Each channel has its own heap object, so pointers already handed out survive growth of the
  // vector, until DestroyChannel frees that channel.
  channels_.push_back(std::make_unique<Channel>(Channel{std::move(name), false}));
  return channels_.back().get();
}

NetworkService::Channel* NetworkService::GetChannel(std::string_view name) const {
  for (const auto& c : channels_)
    if (c->name == name) return c.get();
  return nullptr;
}

bool NetworkService::DestroyChannel(std::string_view name) {
  return std::erase_if(channels_, [&](const auto& c) { return c->name == name; }) > 0;
}

}  // namespace carvex
