/*
 * Stores values under string keys in a variant, and each value remembers which of three kinds it
 * was set as. The setters replace whatever the key held, even a value of another kind. The getters
 * all go through Read, which returns a pointer only on an exact match of kind, and they turn a
 * null pointer into the caller's fallback.
 */
#include "framework/procedure/procedure_data.h"

#include "engine/core/log.h"

namespace carvex {
namespace {
const char* KindName(ProcedureDataKind kind) {
  switch (kind) {
    case ProcedureDataKind::Int: return "a 32-bit integer";
    case ProcedureDataKind::Int64: return "a 64-bit integer";
    case ProcedureDataKind::String: return "a string";
    case ProcedureDataKind::None: break;
  }
  return "nothing";
}
}  // namespace

void ProcedureData::SetInt(std::string_view key, int32_t value) {
  // The alternative is named outright, so the stored kind follows the setter called and not an
  // implicit conversion.
  values_.insert_or_assign(std::string(key), Value(std::in_place_type<int32_t>, value));
}

void ProcedureData::SetInt64(std::string_view key, int64_t value) {
  values_.insert_or_assign(std::string(key), Value(std::in_place_type<int64_t>, value));
}

void ProcedureData::SetString(std::string_view key, std::string_view value) {
  values_.insert_or_assign(std::string(key), Value(std::in_place_type<std::string>, value));
}

// Nothing is converted between kinds: after SetInt("a", 5), GetInt64("a", 9) logs an error and
// returns 9. A missing key is only a warning. The pointer refers into the map, so the getters copy
// the value at once.
template <typename T>
const T* ProcedureData::Read(std::string_view key, const char* kindName) const {
  auto it = values_.find(key);
  if (it == values_.end()) {
    Log::Warning(Str("procedure data '", key, "' is not set; reading the fallback"));
    return nullptr;
  }
  if (const T* value = std::get_if<T>(&it->second)) return value;
  Log::Error(Str("procedure data '", key, "' holds ", KindName(KindOf(key)), ", not ", kindName,
                 "; reading the fallback"));
  return nullptr;
}

int32_t ProcedureData::GetInt(std::string_view key, int32_t fallback) const {
  const int32_t* v = Read<int32_t>(key, "a 32-bit integer");
  return v ? *v : fallback;
}

int64_t ProcedureData::GetInt64(std::string_view key, int64_t fallback) const {
  const int64_t* v = Read<int64_t>(key, "a 64-bit integer");
  return v ? *v : fallback;
}

std::string ProcedureData::GetString(std::string_view key, std::string_view fallback) const {
  const std::string* v = Read<std::string>(key, "a string");
  return v ? *v : std::string(fallback);
}

bool ProcedureData::Has(std::string_view key) const { return values_.find(key) != values_.end(); }

ProcedureDataKind ProcedureData::KindOf(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return ProcedureDataKind::None;
  // The numbers are positions in the variant's list of types, so a change to that order or a new
  // type must be matched here, or KindOf reports the wrong kind.
  switch (it->second.index()) {
    case 0: return ProcedureDataKind::Int;
    case 1: return ProcedureDataKind::Int64;
    default: return ProcedureDataKind::String;
  }
}

bool ProcedureData::Remove(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return false;
  values_.erase(it);
  return true;
}

}  // namespace carvex
