/*
 * Works out which listed resources must be fetched and points asset lookup at the stored ones. A
 * version list passes through AcceptVersionList, CheckResources, one StoreDownloaded per missing
 * entry and InstallNewest, with installed_, latest_, toUpdate_ and checked_ carrying the state
 * between the calls. mutex_ guards those four members and is not held during disk work or hashing,
 * which run on local copies. The free functions form the download addresses and time limits.
 */
#include "framework/resource/updatable_resources.h"

#include <cctype>
#include <system_error>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "framework/resource/resource_codec.h"

namespace carvex {

namespace fs = std::filesystem;

bool IsHttpAddress(std::string_view uri) {
  const auto startsWith = [&](std::string_view scheme) {
    if (uri.size() < scheme.size()) return false;
    // The cast keeps tolower defined for bytes above 0x7f; only the address is lowered, so the
    // schemes passed in must be lower case.
    for (size_t i = 0; i < scheme.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(uri[i])) != scheme[i]) return false;
    return true;
  };
  return startsWith("http://") || startsWith("https://");
}

std::string JoinUri(std::string_view prefix, std::string_view path) {
  while (!prefix.empty() && prefix.back() == '/') prefix.remove_suffix(1);
  return Str(prefix, "/", path);
}

std::string EncodeResourcePath(std::string_view name) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(name.size());
  for (const char c : name) {
    // Without the unsigned byte, a negative char would make the shift below index outside kDigits;
    // 0xC3 becomes "%C3".
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(kDigits[byte >> 4]);
      out.push_back(kDigits[byte & 0xf]);
    }
  }
  return out;
}

std::string VersionListUri(std::string_view prefix, const VersionListInfo& info) {
  return JoinUri(prefix, Str("VersionList.", Hex32(static_cast<uint32_t>(info.zipHashCode)), ".dat"));
}

std::string ResourceUri(std::string_view prefix, const VersionListEntry& entry) {
  return JoinUri(prefix, Str(EncodeResourcePath(entry.name), ".", Hex32(entry.compressedHashCode), ".z"));
}

// With 40960 bytes, a speed of 4096 and an allowance of 15 the limit is 10 + 15 = 25 seconds; a
// speed of zero or less leaves the allowance alone.
double TransferTimeLimit(uint64_t bytes, double minimumSpeed, double allowance) {
  return allowance + (minimumSpeed > 0.0 ? static_cast<double>(bytes) / minimumSpeed : 0.0);
}

bool CheckAnnouncedList(const VersionListInfo& info, std::string& why) {
  // Tested while still signed: cast to uint64_t, a negative length would turn into a huge one.
  if (info.length <= 0 || info.zipLength <= 0) {
    why = "the version server announced an empty list";
    return false;
  }
  return CheckAnnouncedLengths(static_cast<uint64_t>(info.length), static_cast<uint64_t>(info.zipLength), why);
}

UpdatableResources::UpdatableResources(const fs::path& readWritePath, int packageResourceVersion)
    : packageResourceVersion_(packageResourceVersion), store_(readWritePath / "Resources") {
  std::string why;
  std::optional<VersionList> installed = store_.Load(why);
  // An equal version is dropped too: with a package at 7, an installed 7 goes and an installed 8
  // stays.
  if (installed && installed->internalResourceVersion <= packageResourceVersion_) {
    Log::Info(Str("[Update] the downloaded resources (version ", installed->internalResourceVersion,
                  ") are not newer than the package's (", packageResourceVersion_, "); the package is used"));
    installed.reset();
    store_.Forget();
  } else if (!installed && !why.empty()) {
    Log::Warning(Str("[Update] ", why, "; the packaged resources are used until the next update"));
    store_.Forget();
  }
  // Comes after both drop cases, so a refused set is no longer named as the one to keep.
  store_.RemoveOthers(installed ? &*installed : nullptr);
  Paths::SetAssetOverrides(installed ? store_.Overrides(*installed) : nullptr);
  if (installed)
    Log::Info(Str("[Update] resource version ", installed->internalResourceVersion, ": ",
                  installed->resources.size(), " downloaded resources stand in for the packaged ones"));
  installed_ = std::move(installed);
}

// The overrides are held by Paths, so they would outlive this object if left set.
UpdatableResources::~UpdatableResources() { Paths::SetAssetOverrides(nullptr); }

int UpdatableResources::InternalResourceVersion() const {
  std::lock_guard lock(mutex_);
  return installed_ ? installed_->internalResourceVersion : packageResourceVersion_;
}

std::optional<VersionList> UpdatableResources::Installed() const {
  std::lock_guard lock(mutex_);
  return installed_;
}

bool UpdatableResources::Checked() const {
  std::lock_guard lock(mutex_);
  return checked_;
}

bool UpdatableResources::HasNewerList() const {
  std::lock_guard lock(mutex_);
  return latest_.has_value();
}

std::vector<VersionListEntry> UpdatableResources::ToDownload() const {
  std::lock_guard lock(mutex_);
  return toUpdate_;
}

// Members change only after unpacking, parsing and saving have all succeeded, so a refused list
// leaves the earlier latest_ in place.
bool UpdatableResources::AcceptVersionList(std::span<const uint8_t> packed, const VersionListInfo& info,
                                           std::string& saved, std::string& why) {
  std::vector<uint8_t> bytes;
  // The casts need positive lengths, which CheckAnnouncedList ensures when called first.
  if (!UnpackChecked(packed, static_cast<uint32_t>(info.length), static_cast<uint32_t>(info.hashCode),
                     static_cast<uint32_t>(info.zipLength), static_cast<uint32_t>(info.zipHashCode), bytes, why))
    return false;
  VersionListParse parsed = ParseVersionList(bytes);
  if (!parsed.list) {
    why = parsed.error;
    return false;
  }
  const fs::path file = store_.Root() / "VersionList.latest.dat";
  if (!WriteFileAtomically(file, packed, why)) return false;
  Log::Info(Str("[Update] version list of resource version ", parsed.list->internalResourceVersion, ": ",
                parsed.list->resources.size(), " resources"));
  std::lock_guard lock(mutex_);
  latest_ = std::move(parsed.list);
  // An earlier check was made against another list; toUpdate_ keeps its entries until the next
  // check.
  checked_ = false;
  saved = file.string();
  return true;
}

bool UpdatableResources::PackageHas(const VersionListEntry& entry) const {
  // The packaged copy itself, never an installed stand-in.
  const fs::path path = fs::path(Paths::AssetRoot()) / entry.name;
  std::error_code ec;
  // The cheap length test spares reading and hashing a file that cannot match.
  if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) != entry.length || ec) return false;
  std::vector<uint8_t> bytes;
  std::string why;
  return ReadWholeFile(path, entry.length, bytes, why) && Crc32(bytes) == entry.hashCode;
}

UpdatableResources::Check UpdatableResources::CheckResources() {
  std::optional<VersionList> latest, installed;
  {
    std::lock_guard lock(mutex_);
    latest = latest_;
    installed = installed_;
  }
  Check check;
  std::vector<VersionListEntry> toUpdate;
  if (latest) {
    for (const VersionListEntry& entry : latest->resources) {
      const VersionListEntry* have = installed ? installed->Find(entry.name) : nullptr;
      const bool same = have && have->length == entry.length && have->hashCode == entry.hashCode;
      // Ordered so that the stored file is hashed only when the installed list does not already
      // vouch for it, and the package is read last.
      if (same || store_.HasStored(entry, /*checkHash=*/true) || PackageHas(entry)) continue;
      toUpdate.push_back(entry);
      check.length += entry.length;
      check.compressedLength += entry.compressedLength;
    }
    if (installed)
      for (const VersionListEntry& entry : installed->resources)
        if (!latest->Find(entry.name)) ++check.removed;
  }
  check.count = static_cast<int>(toUpdate.size());
  {
    // List and flag change under one lock, so no reader sees checked_ set beside an older
    // toUpdate_.
    std::lock_guard lock(mutex_);
    toUpdate_ = std::move(toUpdate);
    checked_ = true;
  }
  Log::Info(Str("[Update] resources to download: ", check.count, " (", check.compressedLength,
                " bytes), removed: ", check.removed));
  // With nothing to download no update follows: the new list is the installed one from now on.
  if (latest && check.count == 0) Install(*latest);
  return check;
}

bool UpdatableResources::StoreDownloaded(const VersionListEntry& entry, std::span<const uint8_t> packed,
                                         std::string& why) {
  std::vector<uint8_t> bytes;
  return UnpackChecked(packed, entry.length, entry.hashCode, entry.compressedLength, entry.compressedHashCode, bytes,
                       why) &&
         store_.Store(entry, bytes, why);
}

bool UpdatableResources::InstallNewest() {
  std::optional<VersionList> latest;
  {
    std::lock_guard lock(mutex_);
    latest = latest_;
  }
  // No pending list counts as success, as after CheckResources has installed it.
  return latest ? Install(*latest) : true;
}

// Call without holding mutex_, which is locked below and is not recursive, and pass a local copy,
// since the list is read unlocked.
bool UpdatableResources::Install(const VersionList& latest) {
  // Every file is in place: the new set is the listed resources not served by the package.
  VersionList next;
  next.internalResourceVersion = latest.internalResourceVersion;
  for (const VersionListEntry& entry : latest.resources)
    if (store_.HasStored(entry, /*checkHash=*/false)) next.resources.push_back(entry);
  std::string why;
  // The commit comes first: when it fails, the overrides, the members and the old files are all
  // untouched.
  if (!store_.Commit(next, why)) {
    Log::Warning(Str("[Update] the new version list cannot be written (", why, "); the resources stay as they were"));
    return false;
  }
  Paths::SetAssetOverrides(store_.Overrides(next));
  {
    std::lock_guard lock(mutex_);
    installed_ = next;
    latest_.reset();
    toUpdate_.clear();
    checked_ = false;
  }
  // Old files go only after the overrides have moved to the new set, so lookups are not left
  // pointing at deleted files.
  const int removed = store_.RemoveOthers(&next);
  Log::Info(Str("[Update] resource version ", next.internalResourceVersion, " installed: ", next.resources.size(),
                " downloaded resources in use, ", removed, " old files removed"));
  return true;
}

}  // namespace carvex
