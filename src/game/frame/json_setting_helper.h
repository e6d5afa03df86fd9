#pragma once
// JsonSettingHelper: the game's JSON helper, used for every record the game stores or reads as
// JSON text (the saved user record, the skin collection, the build information, version replies).
//
// A record lists its public members once, in declaration order:
//
//   struct GMUserData {
//     int CurrentLevel = 1;
//     int CoinNum = 0;
//     static constexpr auto kJsonMembers = std::make_tuple(
//         Kestrel::JsonMember("CurrentLevel", &GMUserData::CurrentLevel),
//         Kestrel::JsonMember("CoinNum", &GMUserData::CoinNum));
//   };
//
// ToJson writes the members in that order as compact JSON keyed by their names. ToObject starts
// from a default-constructed record and stores each member found in the text: an exact-case key
// first, otherwise a key that matches ignoring case; unknown keys are ignored and missing members
// keep their constructor values. Members may be bool, integers, floats, strings, vectors of
// those, and nested records that list their own members; a std::optional member is written as
// null when it holds nothing and reads null back as nothing (a string the record may not hold).

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace Kestrel {

template <typename Record, typename Value>
struct JsonMemberRef {
  const char* name;
  Value Record::*member;
};

/// Names one public member of a record for JsonSettingHelper.
template <typename Record, typename Value>
constexpr JsonMemberRef<Record, Value> JsonMember(const char* name, Value Record::*member) {
  return {name, member};
}

namespace json_detail {

template <typename T, typename = void>
struct IsRecord : std::false_type {};
template <typename T>
struct IsRecord<T, std::void_t<decltype(T::kJsonMembers)>> : std::true_type {};

template <typename T> struct IsVector : std::false_type {};
template <typename T, typename A> struct IsVector<std::vector<T, A>> : std::true_type {};

template <typename T> struct IsOptional : std::false_type {};
template <typename T> struct IsOptional<std::optional<T>> : std::true_type {};

/// Writes a float as the shortest decimal that reads back as the same float ("0.1", not
/// "0.10000000149011612").
nlohmann::ordered_json FloatToJson(float v);

/// Finds a member: exact case first, then ignoring (ASCII) case. Null when absent.
const nlohmann::ordered_json* FindMember(const nlohmann::ordered_json& object,
                                         std::string_view name);

template <typename T>
nlohmann::ordered_json ToJsonValue(const T& v);

template <typename T>
bool FromJsonValue(const nlohmann::ordered_json& j, T& out, std::string& error,
                   const std::string& where);

template <typename T>
nlohmann::ordered_json RecordToJson(const T& record) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  std::apply([&](const auto&... m) { ((out[m.name] = ToJsonValue(record.*(m.member))), ...); },
             T::kJsonMembers);
  return out;
}

template <typename T>
bool RecordFromJson(const nlohmann::ordered_json& j, T& record, std::string& error,
                    const std::string& where) {
  if (!j.is_object()) {
    error = where + ": expected a JSON object";
    return false;
  }
  bool ok = true;
  std::apply(
      [&](const auto&... m) {
        auto one = [&](const auto& member) {
          if (!ok) return;
          const nlohmann::ordered_json* value = FindMember(j, member.name);
          if (!value) return;  // keeps the constructor's value
          ok = FromJsonValue(*value, record.*(member.member), error, where + "." + member.name);
        };
        (one(m), ...);
      },
      T::kJsonMembers);
  return ok;
}

template <typename T>
nlohmann::ordered_json ToJsonValue(const T& v) {
  if constexpr (IsRecord<T>::value) {
    return RecordToJson(v);
  } else if constexpr (IsOptional<T>::value) {
    // An absent value is null, as a reference the record does not hold.
    return v ? ToJsonValue(*v) : nlohmann::ordered_json(nullptr);
  } else if constexpr (IsVector<T>::value) {
    nlohmann::ordered_json arr = nlohmann::ordered_json::array();
    for (const auto& item : v) arr.push_back(ToJsonValue(item));
    return arr;
  } else if constexpr (std::is_same_v<T, float>) {
    return FloatToJson(v);
  } else {
    return nlohmann::ordered_json(v);
  }
}

template <typename T>
bool FromJsonValue(const nlohmann::ordered_json& j, T& out, std::string& error,
                   const std::string& where) {
  if constexpr (IsRecord<T>::value) {
    if (j.is_null()) return true;
    T fresh{};
    if (!RecordFromJson(j, fresh, error, where)) return false;
    out = std::move(fresh);
    return true;
  } else if constexpr (IsOptional<T>::value) {
    if (j.is_null()) {
      out.reset();
      return true;
    }
    typename T::value_type value{};
    if (!FromJsonValue(j, value, error, where)) return false;
    out = std::move(value);
    return true;
  } else if constexpr (IsVector<T>::value) {
    if (j.is_null()) {
      out.clear();
      return true;
    }
    if (!j.is_array()) {
      error = where + ": expected an array";
      return false;
    }
    T list;
    list.reserve(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      typename T::value_type item{};
      if (!FromJsonValue(j[i], item, error, where + "[" + std::to_string(i) + "]")) return false;
      list.push_back(std::move(item));
    }
    out = std::move(list);
    return true;
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!j.is_boolean()) {
      error = where + ": expected true or false";
      return false;
    }
    out = j.get<bool>();
    return true;
  } else if constexpr (std::is_integral_v<T>) {
    if (j.is_number_integer()) {
      // Range-checked: a record never silently wraps a number it cannot hold.
      if (j.is_number_unsigned()) {
        auto u = j.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<T>::max())) {
          error = where + ": number out of range";
          return false;
        }
        out = static_cast<T>(u);
      } else {
        auto s = j.get<int64_t>();
        if (s < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
            (s > 0 && static_cast<uint64_t>(s) > static_cast<uint64_t>(std::numeric_limits<T>::max()))) {
          error = where + ": number out of range";
          return false;
        }
        out = static_cast<T>(s);
      }
      return true;
    }
    if (j.is_number_float()) {
      // Checked finite, whole and in range before the cast: converting a double that does not
      // fit (1e300, inf) to an integer is undefined behaviour.
      const double d = j.get<double>();
      if (!std::isfinite(d) || std::trunc(d) != d) {
        error = where + ": expected a whole number";
        return false;
      }
      // The upper bound is 2^digits itself (exact as a double), so 2^63 is refused for int64_t.
      if (d < static_cast<double>(std::numeric_limits<T>::min()) ||
          d >= std::ldexp(1.0, std::numeric_limits<T>::digits)) {
        error = where + ": number out of range";
        return false;
      }
      out = static_cast<T>(d);
      return true;
    }
    error = where + ": expected a whole number";
    return false;
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!j.is_number()) {
      error = where + ": expected a number";
      return false;
    }
    const double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max())) {
      error = where + ": number out of range";
      return false;
    }
    out = static_cast<T>(d);
    return true;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (j.is_null()) {
      out.clear();
      return true;
    }
    if (!j.is_string()) {
      error = where + ": expected a string";
      return false;
    }
    out = j.get<std::string>();
    return true;
  } else {
    static_assert(sizeof(T) == 0, "JsonSettingHelper: unsupported member type");
  }
}

}  // namespace json_detail

class JsonSettingHelper {
 public:
  /// Compact JSON text of a record (members in declaration order).
  template <typename T>
  static std::string ToJson(const T& obj) {
    static_assert(json_detail::IsRecord<T>::value, "the record must list kJsonMembers");
    return json_detail::RecordToJson(obj).dump(
        -1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  }

  /// Parses a record. An empty text gives no object (and no error); an absent text, text that is
  /// not JSON, or a member of the wrong type gives no object and sets `error`.
  template <typename T>
  static std::optional<T> ToObject(const std::string* json, std::string* error = nullptr) {
    std::string problem;
    std::optional<T> result = Parse<T>(json, problem);
    if (error) *error = problem;
    return result;
  }
  template <typename T>
  static std::optional<T> ToObject(const std::string& json, std::string* error = nullptr) {
    return ToObject<T>(&json, error);
  }

 private:
  template <typename T>
  static std::optional<T> Parse(const std::string* json, std::string& error) {
    if (!json) {
      error = "JSON text is absent";
      return std::nullopt;
    }
    if (json->empty()) return std::nullopt;
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(*json, nullptr, false);
    if (j.is_discarded()) {
      error = "not valid JSON";
      return std::nullopt;
    }
    T record{};
    if (!json_detail::RecordFromJson(j, record, error, "$")) return std::nullopt;
    return record;
  }
};

}  // namespace Kestrel
