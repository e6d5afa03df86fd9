/*
 * Keeps a log of host calls in arrival order and answers them from a table of canned results keyed
 * by method name alone. CallStatic fills the log, and Text turns an entry into one line that a
 * test can compare.
 */
#include "engine/host/recording_host_bridge.h"

namespace carvex {

std::string RecordedHostCall::Text() const {
  std::string out = method + "(";
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) out += ", ";
    if (const int* n = std::get_if<int>(&args[i])) {
      out += std::to_string(*n);
    } else if (const std::string* s = std::get_if<std::string>(&args[i])) {
      out += '"';
      out += *s;
      out += '"';
    } else {
      out += "activity";
    }
  }
  return out + ")";
}

std::optional<std::string> RecordingHostBridge::CallStatic(std::string_view hostClass,
                                                           std::string_view method,
                                                           const HostArgs& args,
                                                           HostReturn returns) {
  RecordedHostCall call{std::string(hostClass), std::string(method), {}, returns};
  call.args.reserve(args.Size());
  for (const HostArg& a : args) {
    if (const int* n = std::get_if<int>(&a)) {
      call.args.emplace_back(*n);
    } else if (const std::string_view* s = std::get_if<std::string_view>(&a)) {
      // The argument is only a view of the caller's text, so it is copied to outlive the call.
      call.args.emplace_back(std::string(*s));
    } else {
      call.args.emplace_back(HostActivity{});
    }
  }
  calls_.push_back(std::move(call));
  // A call that wants no result is still recorded, but a result set for its method is ignored.
  if (returns == HostReturn::None) return std::nullopt;
  // The map's `std::less<>` lets `find` take the string_view without building a string.
  auto it = results_.find(method);
  if (it == results_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> RecordingHostBridge::CallTexts() const {
  std::vector<std::string> out;
  out.reserve(calls_.size());
  for (const auto& c : calls_) out.push_back(c.Text());
  return out;
}

}  // namespace carvex
