/*
 * Reads and writes the version server's JSON reply. ParseVersionReply fetches the members by name
 * through ReadInt and ReadString, which fill one VersionReply and share one error string, and it
 * returns the record only when every read has succeeded. WriteVersionReply spells the same keys,
 * so renaming one means changing both functions.
 */
#include "framework/resource/version_reply.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace carvex {
namespace {

using Json = nlohmann::ordered_json;

// What an integer member may hold.
enum class IntKind {
  Signed,  ///< a 32-bit signed integer
  Length,  ///< a 32-bit signed integer, not negative
  Hash,    ///< a CRC-32, written signed or unsigned (the same 32 bits)
};

// Reads one member; false with `error` set when it is there but unfit, or missing and required.
// Numbers stay 64-bit until they are known to fit.
bool ReadInt(const Json& object, const char* key, bool required, IntKind kind, int32_t& out, std::string& error) {
  // An absent optional member leaves out as it was, so the record's default value stands.
  const auto it = object.find(key);
  if (it == object.end()) {
    if (required) error = Str("\"", key, "\" is missing");
    return !required;
  }
  // A number written as 1.0 fails here, and so does one too large for 64 bits, which the JSON
  // library stores as floating point.
  if (!it->is_number_integer()) {
    error = Str("\"", key, "\" is not an integer");
    return false;
  }
  // The library keeps non-negative parsed numbers as unsigned, so each form is read and
  // range-checked in its own type.
  const bool isUnsigned = it->is_number_unsigned();
  const uint64_t u = isUnsigned ? it->get<uint64_t>() : 0;
  const int64_t v = isUnsigned ? 0 : it->get<int64_t>();
  // A hash of 4294967295 is accepted and kept as -1, the same 32 bits; as a length it falls
  // through and is refused below.
  if (kind == IntKind::Hash && isUnsigned && u <= std::numeric_limits<uint32_t>::max()) {
    out = static_cast<int32_t>(static_cast<uint32_t>(u));
    return true;
  }
  const bool fits = isUnsigned ? u <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
                               : v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
  if (!fits) {
    error = Str("\"", key, "\" (", isUnsigned ? std::to_string(u) : std::to_string(v), ") does not fit in 32 bits");
    return false;
  }
  out = static_cast<int32_t>(isUnsigned ? static_cast<int64_t>(u) : v);
  // Only lengths are tested, since a hash with its top bit set is negative here.
  if (kind == IntKind::Length && out < 0) {
    error = Str("\"", key, "\" is negative");
    return false;
  }
  return true;
}

bool ReadString(const Json& object, const char* key, bool required, std::string& out, std::string& error) {
  const auto it = object.find(key);
  if (it == object.end()) {
    if (required) error = Str("\"", key, "\" is missing");
    return !required;
  }
  if (!it->is_string()) {
    error = Str("\"", key, "\" is not a string");
    return false;
  }
  out = it->get<std::string>();
  return true;
}

}  // namespace

VersionReplyParse ParseVersionReply(std::span<const uint8_t> bytes) {
  // With exceptions off, bad input yields a discarded value, which the next line turns into an
  // error.
  Json json = Json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) return {std::nullopt, "the reply is not JSON"};
  if (!json.is_object()) return {std::nullopt, "the reply is not a JSON object"};
  VersionReply r;
  std::string error;
  if (const auto it = json.find("ForceUpdateGame"); it != json.end()) {
    if (!it->is_boolean()) return {std::nullopt, "\"ForceUpdateGame\" is not true or false"};
    r.ForceUpdateGame = it->get<bool>();
  }
  // The chain stops at the first failure, so error names that member.
  const bool ok =
      ReadString(json, "LatestGameVersion", false, r.LatestGameVersion, error) &&
      ReadInt(json, "InternalGameVersion", false, IntKind::Signed, r.InternalGameVersion, error) &&
      ReadInt(json, "InternalResourceVersion", true, IntKind::Signed, r.InternalResourceVersion, error) &&
      ReadString(json, "UpdatePrefixUri", true, r.UpdatePrefixUri, error) &&
      ReadInt(json, "VersionListLength", true, IntKind::Length, r.VersionListLength, error) &&
      ReadInt(json, "VersionListHashCode", true, IntKind::Hash, r.VersionListHashCode, error) &&
      ReadInt(json, "VersionListZipLength", true, IntKind::Length, r.VersionListZipLength, error) &&
      ReadInt(json, "VersionListZipHashCode", true, IntKind::Hash, r.VersionListZipHashCode, error);
  if (!ok) return {std::nullopt, error};
  return {std::move(r), {}};
}

std::string WriteVersionReply(const VersionReply& r) {
  // ordered_json keeps insertion order, so these statements set the order in the file.
  Json json;
  json["ForceUpdateGame"] = r.ForceUpdateGame;
  json["LatestGameVersion"] = r.LatestGameVersion;
  json["InternalGameVersion"] = r.InternalGameVersion;
  json["InternalResourceVersion"] = r.InternalResourceVersion;
  json["UpdatePrefixUri"] = r.UpdatePrefixUri;
  json["VersionListLength"] = r.VersionListLength;
  json["VersionListHashCode"] = r.VersionListHashCode;
  json["VersionListZipLength"] = r.VersionListZipLength;
  json["VersionListZipHashCode"] = r.VersionListZipHashCode;
  // dump throws when a string is not valid UTF-8.
  return json.dump(2) + "\n";
}

}  // namespace carvex
