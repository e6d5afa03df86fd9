#include "game/frame/json_setting_helper.h"

#include <charconv>
#include <cstdlib>

namespace Kestrel::json_detail {

nlohmann::ordered_json FloatToJson(float v) {
  if (!std::isfinite(v)) return nullptr;  // JSON has no NaN or infinity
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  if (ec != std::errc()) return static_cast<double>(v);
  // The shortest text of the float, read back as a double, prints as that same text.
  return std::strtod(std::string(buf, end).c_str(), nullptr);
}

const nlohmann::ordered_json* FindMember(const nlohmann::ordered_json& object,
                                         std::string_view name) {
  if (auto it = object.find(name); it != object.end()) return &*it;
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  for (auto it = object.begin(); it != object.end(); ++it) {
    const std::string& key = it.key();
    if (key.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < key.size() && same; ++i) same = lower(key[i]) == lower(name[i]);
    if (same) return &it.value();
  }
  return nullptr;
}

}  // namespace Kestrel::json_detail
