#pragma once
// InstalledResources: the downloaded resources kept in the writable folder, below
// "<data>/Resources/". Each file is stored by its content, flat in "Blobs/" under its CRC-32 and
// length ("Blobs/0a1b2c3d-5120"): no two names of a list can map onto one path (a name and
// "<name>.<hash>/x" once did), a new copy never overwrites the one the installed set still uses,
// and equal files are stored once. "VersionList.dat" (the version list format, uncompressed)
// names the installed set: the resource version and every resource, whose entry names its blob.
// A set installed by an older version (each file at its name plus "." and its CRC-32) is moved
// into the blobs when it is loaded. A file only
// appears under its final name after it was checked, fully written to a ".part" file and synced;
// the list is replaced last, once the folders holding the new files are synced too, through a
// synced ".part" file and rename. So whenever the process dies (or the power goes), the list on
// disk names a complete set: the one before the update or the one after it. Files not named by
// the list are never trusted without a full check and are removed at the next start.

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/paths.h"
#include "framework/resource/version_list.h"

namespace carvex {

/// How much of a write must reach the disk before WriteFileAtomically returns.
enum class FileSync {
  None,           ///< a process kill cannot tear it; a power loss may lose it
  Content,        ///< the file's bytes are synced before the rename
  ContentAndName  ///< and the folder after it: a power loss cannot undo the rename either
};

/// Writes `bytes` to `path` so that `path` holds either its old content or all of the new one:
/// a ".part" file beside it, renamed over it, synced as `sync` says. Creates folders.
bool WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string& why,
                         FileSync sync = FileSync::ContentAndName);
/// Reads the whole file, refusing one larger than `maxBytes`.
bool ReadWholeFile(const std::filesystem::path& path, size_t maxBytes, std::vector<uint8_t>& out, std::string& why);

class InstalledResources {
 public:
  /// `root`: the folder the resources live in ("<data>/Resources").
  explicit InstalledResources(std::filesystem::path root);

  const std::filesystem::path& Root() const { return root_; }
  /// Where the resource `entry` is (or would be) stored.
  std::filesystem::path StoredPath(const VersionListEntry& entry) const;
  /// Whether a stored file of `entry` is there with its listed length (and, when `checkHash`,
  /// its listed CRC-32).
  bool HasStored(const VersionListEntry& entry, bool checkHash) const;

  /// Reads the installed list and checks that every file it names is there with its length.
  /// Nothing when there is no list; nothing with `why` set when the list or a file is damaged.
  std::optional<VersionList> Load(std::string& why) const;
  /// Stores one checked resource.
  bool Store(const VersionListEntry& entry, std::span<const uint8_t> bytes, std::string& why) const;
  /// Makes `list` the installed set (every file it names must be stored already): syncs the
  /// folders holding them, then replaces the list.
  bool Commit(const VersionList& list, std::string& why) const;
  /// Forgets the installed set: the list goes, the package copies are used again.
  void Forget() const;
  /// Removes every file below the root that `keep` does not name (old copies, ".part" files).
  /// Returns the number removed.
  int RemoveOthers(const VersionList* keep) const;
  /// Asset path -> stored file, for Paths::SetAssetOverrides.
  std::shared_ptr<const Paths::AssetOverrides> Overrides(const VersionList& list) const;

 private:
  std::filesystem::path root_;
};

}  // namespace carvex
