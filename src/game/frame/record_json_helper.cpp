/*
 * Finds the functions stored for a type and runs them on an untyped object. The type must be the
 * object's real one, since those functions cast without checking.
 */
#include "game/frame/record_json_helper.h"

namespace Kestrel {

std::optional<std::string> RecordJsonHelper::ToJson(const void* object, std::type_index type) const {
  auto it = records_.find(type);
  if (it == records_.end() || !object) return std::nullopt;
  return it->second.write(object);
}

bool RecordJsonHelper::ToObject(std::string_view json, void* object, std::type_index type) const {
  auto it = records_.find(type);
  if (it == records_.end() || !object) return false;
  return it->second.read(std::string(json), object);
}

}  // namespace Kestrel
