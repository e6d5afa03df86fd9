/*
 * Converts version lists between their binary form and memory. ParseVersionList pulls each field
 * through Reader in the order in which WriteVersionList puts it, so a change to one side needs the
 * same change in the other. Parsing stops at the first record or count that fails and returns a
 * message instead of a list.
 */
#include "framework/resource/version_list.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "engine/core/log.h"
#include "engine/core/quote.h"
#include "framework/resource/resource_codec.h"

namespace carvex {
namespace {

constexpr char kMagic[4] = {'C', 'V', 'X', 'V'};
constexpr uint32_t kFormat = 1;
constexpr size_t kHeaderBytes = 16;
constexpr size_t kMaxNameBytes = 1024;
constexpr size_t kMinRecordBytes = 2 + 1 + 16;  // a one-byte name

// at_ never passes the end, so Left cannot wrap; a read that fails consumes nothing.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  size_t Left() const { return bytes_.size() - at_; }
  bool U16(uint16_t& v) {
    if (Left() < 2) return false;
    v = static_cast<uint16_t>(bytes_[at_] | (bytes_[at_ + 1] << 8));
    at_ += 2;
    return true;
  }
  bool U32(uint32_t& v) {
    if (Left() < 4) return false;
    // Each byte is widened before its shift, since a promoted int shifted by 24 could reach the
    // sign bit.
    v = static_cast<uint32_t>(bytes_[at_]) | (static_cast<uint32_t>(bytes_[at_ + 1]) << 8) |
        (static_cast<uint32_t>(bytes_[at_ + 2]) << 16) | (static_cast<uint32_t>(bytes_[at_ + 3]) << 24);
    at_ += 4;
    return true;
  }
  bool Bytes(size_t n, std::string& out) {
    if (Left() < n) return false;
    out.assign(reinterpret_cast<const char*>(bytes_.data() + at_), n);
    at_ += n;
    return true;
  }
  size_t At() const { return at_; }

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
};

void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  // Lowest byte first: 0x12345678 goes out as 78 56 34 12.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

VersionListParse Fail(std::string why) { return VersionListParse{std::nullopt, std::move(why)}; }

}  // namespace

// A linear search; the pointer leads into resources and is good only until that vector changes.
const VersionListEntry* VersionList::Find(std::string_view name) const {
  const auto it = std::find_if(resources.begin(), resources.end(), [&](const VersionListEntry& e) { return e.name == name; });
  return it == resources.end() ? nullptr : &*it;
}

bool IsSafeResourceName(std::string_view name, std::string* why) {
  const auto no = [&](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  if (name.empty()) return no("the name is empty");
  if (name.size() > kMaxNameBytes) return no("the name is longer than 1024 bytes");
  if (name.front() == '/') return no("the name is an absolute path");
  for (const char c : name) {
    // As a signed char, UTF-8 bytes from 0x80 up would be negative and be taken for control
    // characters.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return no("the name holds a control character");
    // Windows reads a backslash as a separator and a colon as a drive mark, so either could lead
    // outside the folder.
    if (c == '\\') return no("the name holds a backslash");
    if (c == ':') return no("the name holds a colon");
  }
  size_t start = 0;
  // The bound includes size() so that "a/" gets one more pass, whose empty part is refused.
  while (start <= name.size()) {
    const size_t slash = name.find('/', start);
    const std::string_view part = name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part.empty()) return no("the name has an empty part");
    // Whole parts are compared, so "a..b" passes while "a/../b" does not.
    if (part == "." || part == "..") return no("the name has a '.' or '..' part");
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

VersionListParse ParseVersionList(std::span<const uint8_t> bytes) {
  if (bytes.size() < kHeaderBytes) return Fail(Str("the list is ", bytes.size(), " bytes, shorter than its header"));
  if (std::memcmp(bytes.data(), kMagic, 4) != 0) return Fail("the list does not begin with \"CVXV\"");
  Reader in(bytes.subspan(4));
  uint32_t format = 0, version = 0, count = 0;
  // The size test above guarantees these twelve bytes, so the results need no check.
  in.U32(format);
  in.U32(version);
  in.U32(count);
  if (format != kFormat) return Fail(Str("the list has format ", format, ", not ", kFormat));
  // Checked before reserve, so a false count cannot demand huge memory: 190 bytes left allow at
  // most 10 records of 19.
  if (count > in.Left() / kMinRecordBytes) return Fail(Str("the list claims ", count, " resources, more than its bytes hold"));

  VersionList list;
  list.internalResourceVersion = static_cast<int32_t>(version);
  list.resources.reserve(count);
  std::unordered_set<std::string_view> seen;
  seen.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    VersionListEntry e;
    uint16_t nameBytes = 0;
    if (!in.U16(nameBytes) || !in.Bytes(nameBytes, e.name) || !in.U32(e.length) || !in.U32(e.hashCode) ||
        !in.U32(e.compressedLength) || !in.U32(e.compressedHashCode))
      return Fail(Str("resource ", i + 1, " of ", count, " is cut off"));
    std::string why;
    if (!IsSafeResourceName(e.name, &why)) return Fail(Str("resource ", i + 1, " is refused: ", why));
    if (!CheckAnnouncedLengths(e.length, e.compressedLength, why))
      return Fail(Str("resource ", i + 1, " is refused: ", why));
    list.resources.push_back(std::move(e));
  }
  // A pass of its own, because seen holds views into the names, and moving a short string into the
  // list could leave such a view dangling.
  for (const VersionListEntry& e : list.resources)
    if (!seen.insert(e.name).second) return Fail(Str("the resource '", Quote(e.name), "' is listed twice"));
  if (in.Left() != 0) return Fail(Str("the list has ", in.Left(), " bytes after its last resource"));
  return VersionListParse{std::move(list), {}};
}

std::vector<uint8_t> WriteVersionList(const VersionList& list) {
  std::vector<uint8_t> out(kMagic, kMagic + 4);
  PutU32(out, kFormat);
  PutU32(out, static_cast<uint32_t>(list.internalResourceVersion));
  PutU32(out, static_cast<uint32_t>(list.resources.size()));
  for (const VersionListEntry& e : list.resources) {
    // The limit also fits in 16 bits, so the written count matches the bytes that follow.
    const size_t n = std::min(e.name.size(), kMaxNameBytes);
    PutU16(out, static_cast<uint16_t>(n));
    out.insert(out.end(), e.name.begin(), e.name.begin() + static_cast<std::ptrdiff_t>(n));
    PutU32(out, e.length);
    PutU32(out, e.hashCode);
    PutU32(out, e.compressedLength);
    PutU32(out, e.compressedHashCode);
  }
  return out;
}

}  // namespace carvex
