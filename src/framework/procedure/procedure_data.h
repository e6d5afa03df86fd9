#pragma once
// ProcedureData: named values of kind 32-bit integer, 64-bit integer or string that one procedure
// sets and a later one reads ("NextSceneId" = "Main"). Reading a missing key or a key of another
// kind logs one line naming the key and answers the fallback.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace carvex {

enum class ProcedureDataKind { None, Int, Int64, String };

class ProcedureData {
 public:
  void SetInt(std::string_view key, int32_t value);
  void SetInt64(std::string_view key, int64_t value);
  void SetString(std::string_view key, std::string_view value);

  int32_t GetInt(std::string_view key, int32_t fallback = 0) const;
  int64_t GetInt64(std::string_view key, int64_t fallback = 0) const;
  std::string GetString(std::string_view key, std::string_view fallback = {}) const;

  /// Whether a value of any kind is stored under `key`.
  bool Has(std::string_view key) const;
  /// The kind stored under `key`; None when absent.
  ProcedureDataKind KindOf(std::string_view key) const;
  /// Removes `key`; true when it was there.
  bool Remove(std::string_view key);
  void Clear() { values_.clear(); }
  size_t Count() const { return values_.size(); }

 private:
  using Value = std::variant<int32_t, int64_t, std::string>;
  template <typename T>
  const T* Read(std::string_view key, const char* kindName) const;

  std::map<std::string, Value, std::less<>> values_;
};

}  // namespace carvex
