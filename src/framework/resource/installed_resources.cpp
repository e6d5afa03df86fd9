/*
 * Keeps downloaded files under names made from their content and lets one list file decide which
 * of them form the installed set. An update calls Store for each file and then Commit, which makes
 * the files' names durable before it replaces the list. Load goes the other way, from the list to
 * the files, and refuses the whole set if one is absent or has the wrong length. The object holds
 * no state but the root folder, so every answer comes from the disk.
 */
#include "framework/resource/installed_resources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>
#include <unordered_set>

#include "engine/core/log.h"
#include "engine/core/quote.h"
#include "framework/resource/resource_codec.h"

namespace carvex {
namespace {

namespace fs = std::filesystem;
constexpr const char* kListName = "VersionList.dat";
// 64 MiB; a larger list file is refused before memory is set aside for it.
constexpr size_t kMaxListBytes = 64u << 20;
constexpr const char* kBlobFolder = "Blobs";

// Where an older version stored a resource: its name plus "." and its CRC-32. The name was checked
// (IsSafeResourceName): plain relative parts, so this stays below the root.
fs::path LegacyPath(const fs::path& root, const VersionListEntry& entry) {
  // An entry "ui/a.png" with the CRC-32 0a1b2c3d gives "ui/a.png.0a1b2c3d" below the root.
  return root / (entry.name + "." + Hex32(entry.hashCode));
}

// Reads errno, so it must be called before any clean-up such as close or unlink, which may
// overwrite it.
std::string Errno(const char* what, const fs::path& path) { return Str(what, " '", path.string(), "': ", std::strerror(errno)); }

// Syncing a file does not cover its name, which belongs to the folder; without this a power loss
// could undo a creation or rename.
bool SyncFolder(const fs::path& folder, std::string& why) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    why = Errno("cannot open the folder", folder);
    return false;
  }
  const bool ok = ::fsync(fd) == 0;
  if (!ok) why = Errno("cannot sync the folder", folder);
  ::close(fd);
  return ok;
}

}  // namespace

bool WriteFileAtomically(const fs::path& path, std::span<const uint8_t> bytes, std::string& why, FileSync sync) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (ec) {
    why = Str("cannot create '", path.parent_path().string(), "': ", ec.message());
    return false;
  }
  fs::path part = path;
  // Beside the target, so that the rename stays within one file system, where it replaces the
  // target in one step. A ".part" file left by a killed run is truncated and used again.
  part += ".part";
  const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    why = Errno("cannot create", part);
    return false;
  }
  size_t at = 0;
  // One write may take only part of the bytes: if 4096 of 10000 are written, the next call starts
  // at offset 4096. Empty input skips the loop and makes an empty file.
  while (at < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
    if (n < 0 && errno == EINTR) continue;
    // Zero counts as a failure too, or the loop could spin without getting further.
    if (n <= 0) {
      why = Errno("cannot write", part);
      ::close(fd);
      ::unlink(part.c_str());
      return false;
    }
    at += static_cast<size_t>(n);
  }
  // Must come before the rename, or a power loss could leave the final name on a file whose bytes
  // never reached the disk.
  if (sync != FileSync::None && ::fsync(fd) != 0) {
    why = Errno("cannot sync", part);
    ::close(fd);
    ::unlink(part.c_str());
    return false;
  }
  ::close(fd);
  if (::rename(part.c_str(), path.c_str()) != 0) {
    why = Errno("cannot rename into", path);
    ::unlink(part.c_str());
    return false;
  }
  // If the folder sync fails, the result is false although the new content already stands under
  // `path`.
  return sync != FileSync::ContentAndName || SyncFolder(path.parent_path(), why);
}

bool ReadWholeFile(const fs::path& path, size_t maxBytes, std::vector<uint8_t>& out, std::string& why) {
  // Opened at the end, so that the position gives the size and the limit is tested before memory
  // is set aside. A file of exactly `maxBytes` is accepted.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    why = Str("cannot open '", path.string(), "'");
    return false;
  }
  const std::streamoff size = in.tellg();
  if (size < 0 || static_cast<uint64_t>(size) > maxBytes) {
    why = Str("'", path.string(), "' is larger than ", maxBytes, " bytes");
    return false;
  }
  out.resize(static_cast<size_t>(size));
  in.seekg(0);
  if (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), size)) {
    why = Str("cannot read '", path.string(), "'");
    return false;
  }
  return true;
}

InstalledResources::InstalledResources(fs::path root) : root_(std::move(root)) {}

fs::path InstalledResources::StoredPath(const VersionListEntry& entry) const {
  // The content's figures only: the name never becomes part of a path.
  return root_ / kBlobFolder / Str(Hex32(entry.hashCode), "-", entry.length);
}

bool InstalledResources::HasStored(const VersionListEntry& entry, bool checkHash) const {
  const fs::path path = StoredPath(entry);
  std::error_code ec;
  // The length is the cheap test and comes first; files are read and hashed only when the caller
  // asks for it.
  if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) != entry.length || ec) return false;
  if (!checkHash) return true;
  std::vector<uint8_t> bytes;
  std::string why;
  return ReadWholeFile(path, entry.length, bytes, why) && Crc32(bytes) == entry.hashCode;
}

// An empty result has two meanings: with `why` empty no list was found, with `why` set the list or
// one of its files is unusable. Only lengths are compared, so starting up does not read every
// resource.
std::optional<VersionList> InstalledResources::Load(std::string& why) const {
  why.clear();
  const fs::path listPath = root_ / kListName;
  std::error_code ec;
  if (!fs::exists(listPath, ec)) return std::nullopt;
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(listPath, kMaxListBytes, bytes, why)) return std::nullopt;
  VersionListParse parsed = ParseVersionList(bytes);
  if (!parsed.list) {
    why = Str("the installed version list does not read: ", parsed.error);
    return std::nullopt;
  }
  bool moved = false;
  for (const VersionListEntry& entry : parsed.list->resources) {
    // A set an older version installed: its files move into the blobs (a rename each, so a kill
    // midway leaves every file at one of its two places, and the next load goes on).
    if (!HasStored(entry, /*checkHash=*/false)) {
      const fs::path legacy = LegacyPath(root_, entry);
      if (fs::is_regular_file(legacy, ec) && fs::file_size(legacy, ec) == entry.length && !ec) {
        fs::create_directories(StoredPath(entry).parent_path(), ec);
        fs::rename(legacy, StoredPath(entry), ec);
        moved = !ec;
      }
    }
    // Looks again after the possible move, so a rename that failed is caught here and needs no
    // handling of its own.
    if (!HasStored(entry, /*checkHash=*/false)) {
      why = Str("the installed resource '", Quote(entry.name), "' is missing or has the wrong length");
      return std::nullopt;
    }
  }
  if (moved) {
    std::string ignored;
    // A failed sync does not fail the load, because every blob has just been seen in place.
    SyncFolder(root_ / kBlobFolder, ignored);
    Log::Info("[Update] the installed resources moved to the content store");
  }
  return std::move(parsed.list);
}

// Does not compare `bytes` with the entry. The caller must have done so, since the file name will
// claim that CRC-32 and length.
bool InstalledResources::Store(const VersionListEntry& entry, std::span<const uint8_t> bytes, std::string& why) const {
  // The folders are synced once for the whole set in Commit.
  return WriteFileAtomically(StoredPath(entry), bytes, why, FileSync::Content);
}

// Does not look whether the files exist, so each must have been stored first. The order is the
// point: if the list reached the disk before the folders, a power loss could leave it naming files
// that are gone.
bool InstalledResources::Commit(const VersionList& list, std::string& why) const {
  std::unordered_set<std::string> folders;
  for (const VersionListEntry& entry : list.resources) {
    // Every folder from the file's up to the root: a new folder's own entry must be synced too.
    for (fs::path folder = StoredPath(entry).parent_path(); folder != root_ && folder.has_relative_path();
         folder = folder.parent_path())
      if (!folders.insert(folder.string()).second) break;
  }
  for (const std::string& folder : folders)
    if (!SyncFolder(folder, why)) return false;
  std::error_code ec;
  fs::create_directories(root_, ec);
  // The root holds the blob folder's own name, so it is synced as well before the list may refer
  // to anything inside.
  if (!list.resources.empty() && !SyncFolder(root_, why)) return false;
  // Uses the default sync, content and name, so true means that the new list outlasts a power
  // loss.
  return WriteFileAtomically(root_ / kListName, WriteVersionList(list), why);
}

// The stored files stay until RemoveOthers is called; a list that is already gone is no error.
void InstalledResources::Forget() const {
  std::error_code ec;
  fs::remove(root_ / kListName, ec);
}

int InstalledResources::RemoveOthers(const VersionList* keep) const {
  std::unordered_set<std::string> kept;
  // The list file is kept in every case, even when `keep` is null and all stored resources go.
  kept.insert((root_ / kListName).string());
  if (keep)
    for (const VersionListEntry& entry : keep->resources) kept.insert(StoredPath(entry).string());
  int removed = 0;
  std::error_code ec;
  if (!fs::is_directory(root_, ec)) return 0;
  // Collected first and removed afterwards, because changing folders during the walk could make it
  // skip or repeat entries.
  std::vector<fs::path> files;
  // The walk meets a folder before what lies in it, so going through this backwards reaches inner
  // folders first and lets their parents become empty.
  std::vector<fs::path> folders;
  for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_directory(ec)) folders.push_back(it->path());
    else if (!kept.contains(it->path().string())) files.push_back(it->path());
  }
  for (const fs::path& file : files)
    if (fs::remove(file, ec)) ++removed;
  // Empty folders go too, deepest first.
  for (auto it = folders.rbegin(); it != folders.rend(); ++it)
    if (fs::is_empty(*it, ec)) fs::remove(*it, ec);
  return removed;
}

std::shared_ptr<const Paths::AssetOverrides> InstalledResources::Overrides(const VersionList& list) const {
  auto map = std::make_shared<Paths::AssetOverrides>();
  // Two names with equal content point to the same stored file.
  for (const VersionListEntry& entry : list.resources) (*map)[entry.name] = StoredPath(entry).string();
  return map;
}

}  // namespace carvex
