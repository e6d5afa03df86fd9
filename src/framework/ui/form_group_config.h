#pragma once
// FormGroupConfig: one UI group as written in the form manager's scene data
// (field "groups": [{"name": "Default", "depth": 0}, ...]).

#include <string>

namespace carvex {

struct FormGroupConfig {
  std::string name;
  /// The group's depth: groups of a higher depth draw above lower ones.
  int depth = 0;
};

}  // namespace carvex
