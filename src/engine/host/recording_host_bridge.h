#pragma once
// RecordingHostBridge: a host for tests. It records every call with copies of its arguments,
// answers String/Object calls with results set per method, and lets the test send host messages
// as the host application would (from any thread).

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "engine/host/host_bridge.h"

namespace carvex {

/// One recorded call, arguments copied.
struct RecordedHostCall {
  using Arg = std::variant<int, std::string, HostActivity>;

  std::string hostClass;
  std::string method;
  std::vector<Arg> args;
  HostReturn returns = HostReturn::None;

  /// Compact text for assertions: `showAd(3, "全屏展示胜利", 0, 0)`; the activity reads `activity`.
  std::string Text() const;
};

class RecordingHostBridge final : public HostBridge {
 public:
  std::optional<std::string> CallStatic(std::string_view hostClass, std::string_view method,
                                        const HostArgs& args, HostReturn returns) override;

  /// What a later String/Object call of `method` (any class) returns; unset methods return
  /// nothing.
  void SetResult(std::string method, std::string text) { results_[std::move(method)] = std::move(text); }

  /// Queues a message from the host to scene object `object`, method `method`. Any thread.
  void Send(std::string_view object, std::string_view method, std::string_view text) {
    Messages().Post(object, method, text);
  }

  const std::vector<RecordedHostCall>& Calls() const { return calls_; }
  /// The Text() of every recorded call, in order.
  std::vector<std::string> CallTexts() const;
  void Clear() { calls_.clear(); }

 private:
  std::vector<RecordedHostCall> calls_;
  std::map<std::string, std::string, std::less<>> results_;
};

}  // namespace carvex
