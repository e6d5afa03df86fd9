#pragma once
// The JSON type of templates, scenes and field values. Ordered, so that files written back keep
// their members in the order they were described.

#include <nlohmann/json.hpp>

namespace carvex {

using Json = nlohmann::ordered_json;

}  // namespace carvex
