#pragma once
// RecordJsonHelper: JsonSettingHelper as the framework's JSON helper (carvex::JsonHelper), for
// the records it is told about. The framework's settings store and every other framework user of
// JSON convert objects through the installed helper; the boot installs one that knows the game's
// records:
//
//   auto helper = std::make_shared<RecordJsonHelper>();
//   helper->Add<Definition::BuildInfo>().Add<PlayerService::GMUserData>();
//   carvex::JsonHelper::Install(helper);

#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include "framework/setting/json_helper.h"
#include "game/frame/json_setting_helper.h"

namespace Kestrel {

class RecordJsonHelper final : public carvex::JsonHelper {
 public:
  using carvex::JsonHelper::ToJson;
  using carvex::JsonHelper::ToObject;

  /// Makes record type T (one that lists kJsonMembers) known. Adding it again is harmless.
  template <typename T>
  RecordJsonHelper& Add() {
    records_[std::type_index(typeid(T))] = {&WriteRecord<T>, &ReadRecord<T>};
    return *this;
  }
  /// Whether T was added.
  bool Knows(std::type_index type) const override { return records_.count(type) != 0; }

  /// The JsonSettingHelper text of `object`; nothing for a type that was not added.
  std::optional<std::string> ToJson(const void* object, std::type_index type) const override;
  /// Reads `json` into `object` as JsonSettingHelper does (keys in any case, unknown keys
  /// ignored, missing members kept). False for an empty or unreadable text or an unknown type.
  bool ToObject(std::string_view json, void* object, std::type_index type) const override;

 private:
  struct Record {
    std::string (*write)(const void* object);
    bool (*read)(const std::string& json, void* object);
  };
  template <typename T>
  static std::string WriteRecord(const void* object) {
    return JsonSettingHelper::ToJson(*static_cast<const T*>(object));
  }
  template <typename T>
  static bool ReadRecord(const std::string& json, void* object) {
    std::optional<T> record = JsonSettingHelper::ToObject<T>(json);
    if (!record) return false;
    *static_cast<T*>(object) = std::move(*record);
    return true;
  }

  std::unordered_map<std::type_index, Record> records_;
};

}  // namespace Kestrel
