#pragma once
// HostMessageReceiver: the methods of one scene object that the host may send text messages to,
// by name ("OnVideoAdReward"). Components register their handlers on their object's receiver;
// HostMessageSystem finds the object by name and calls the handlers of the named method.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace carvex {

class SceneObject;

class HostMessageReceiver : public Component {
 public:
  /// Gets the message text (UTF-8).
  using Handler = std::function<void(const std::string& text)>;

  /// The receiver on `object`, added when it has none.
  static HostMessageReceiver& Of(SceneObject& object);

  /// Routes messages for `method` to `handler` for as long as `owner` lives. Handlers run on the
  /// main thread at the start of a frame, and only while `owner` is active and enabled. Several
  /// handlers of one method run in the order they were registered.
  void Register(std::string method, Component& owner, Handler handler);
  /// Removes every handler `owner` registered (safe from inside a handler).
  void Unregister(const Component& owner);

  /// Calls every live handler of `method` with `text`. False when the object has no such method
  /// (none registered, or every owner gone or inactive). Handlers registered meanwhile wait for
  /// the next message.
  bool Deliver(std::string_view method, const std::string& text);

  /// Number of registered handlers (gone owners included until the next delivery).
  size_t HandlerCount() const { return entries_.size(); }

 private:
  struct Entry {
    std::string method;
    Ref<Component> owner;
    Handler handler;
    bool removed = false;
  };

  void Compact();

  // Entries sit on the heap so that a handler running while another is registered stays put.
  std::vector<std::unique_ptr<Entry>> entries_;
  int delivering_ = 0;
};

}  // namespace carvex
