#pragma once
// EnumNames<E>: the names an enum's values are written with in templates and scenes. Register
// them once at startup; enums without names read and write as integers.
//
//   RegisterEnumNames<PlayerControl::KnifeState>({{"none", KnifeState::none}, {"up", ...}});

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace carvex {

template <typename E>
class EnumNames {
 public:
  using Entry = std::pair<std::string, E>;

  static void Set(std::vector<Entry> names) { Table() = std::move(names); }
  static const std::vector<Entry>& All() { return Table(); }

  /// The name of `value`, or nullptr when it has none.
  static const std::string* NameOf(E value) {
    for (const auto& [name, v] : Table())
      if (v == value) return &name;
    return nullptr;
  }
  /// The value called `name`, or nullptr.
  static const E* ValueOf(std::string_view name) {
    for (const auto& entry : Table())
      if (entry.first == name) return &entry.second;
    return nullptr;
  }
  /// "none, up, down" for messages.
  static std::string List() {
    std::string out;
    for (const auto& entry : Table()) {
      if (!out.empty()) out += ", ";
      out += entry.first;
    }
    return out;
  }

 private:
  static std::vector<Entry>& Table() {
    static std::vector<Entry> table;
    return table;
  }
};

/// Names the values of enum E for every template and scene read or written afterwards.
template <typename E>
void RegisterEnumNames(std::initializer_list<std::pair<const char*, E>> names) {
  std::vector<typename EnumNames<E>::Entry> table;
  table.reserve(names.size());
  for (const auto& [name, value] : names) table.emplace_back(name, value);
  EnumNames<E>::Set(std::move(table));
}

}  // namespace carvex
