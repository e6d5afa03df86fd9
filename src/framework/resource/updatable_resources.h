#pragma once
// UpdatableResources: what a downloading updater knows and decides, whatever carries its
// transfers: the installed set (checked at start, dropped when the package is newer), the newest
// version list once downloaded and checked, which resources that list wants downloaded, the
// checks of every downloaded file before it is stored, and the switch to the new set once every
// file is in place. Thread-safe: an updater may use it from a work thread while the main thread
// asks for the version.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/resource/installed_resources.h"
#include "framework/resource/resource_update_callbacks.h"
#include "framework/resource/version_list.h"

namespace carvex {

/// Whether `uri` starts with http:// or https:// (any case).
bool IsHttpAddress(std::string_view uri);
/// `prefix` + "/" + `path`, without doubled slashes at the seam.
std::string JoinUri(std::string_view prefix, std::string_view path);
/// Percent-encodes each part of a resource name for an address ("a b/c" -> "a%20b/c").
std::string EncodeResourcePath(std::string_view name);
/// Where the version list announced with `info` is below `prefix`.
std::string VersionListUri(std::string_view prefix, const VersionListInfo& info);
/// Where the compressed resource `entry` is below `prefix`.
std::string ResourceUri(std::string_view prefix, const VersionListEntry& entry);

/// Seconds a download of `bytes` may take in all: `allowance` + `bytes` / `minimumSpeed`.
double TransferTimeLimit(uint64_t bytes, double minimumSpeed, double allowance);

/// Whether the version list's figures from the version reply can be true (not empty, within
/// CheckAnnouncedLengths); checked before the list is downloaded.
bool CheckAnnouncedList(const VersionListInfo& info, std::string& why);

/// What every downloading updater is told.
struct DownloadingUpdaterOptions {
  /// The writable folder; resources go to "<readWritePath>/Resources".
  std::filesystem::path readWritePath;
  /// The resource version the packaged files carry; an installed set that is not newer is
  /// dropped (a newer package replaced it).
  int packageResourceVersion = 0;
  /// Further tries of a failed file before the update gives it up.
  int retryCount = 3;
  /// Real seconds waited before each retry, times the retry number.
  float retryDelay = 0.25f;
  /// A file's download may take at most `timeAllowance` + its length / `minimumSpeed` seconds
  /// (TransferTimeLimit), however it trickles in: a link slower than 4 KB/s is no link to update
  /// over, and the loading page must not hold for ever.
  double minimumSpeed = 4096.0;
  double timeAllowance = 15.0;
  /// Bytes received, reported from the updater's Update on the main thread (the download speed
  /// service).
  std::function<void(int64_t bytes)> onBytesReceived;
};

class UpdatableResources {
 public:
  /// What a resource check found.
  struct Check {
    int removed = 0;
    int count = 0;
    int64_t length = 0;
    int64_t compressedLength = 0;
  };

  /// Loads the installed set below "<readWritePath>/Resources" and makes its files stand in for
  /// the packaged ones; a set not newer than `packageResourceVersion`, or a damaged one, is dropped.
  UpdatableResources(const std::filesystem::path& readWritePath, int packageResourceVersion);
  /// The packaged files are used again.
  ~UpdatableResources();
  UpdatableResources(const UpdatableResources&) = delete;
  UpdatableResources& operator=(const UpdatableResources&) = delete;

  /// The installed set's resource version, else the package's.
  int InternalResourceVersion() const;
  std::optional<VersionList> Installed() const;
  const std::filesystem::path& ResourcesPath() const { return store_.Root(); }

  /// Checks a downloaded version list (`packed`, as announced by `info`), keeps it as the newest
  /// and saves it beside the resources; `saved` is where. False with `why` when it is not sound.
  bool AcceptVersionList(std::span<const uint8_t> packed, const VersionListInfo& info, std::string& saved,
                         std::string& why);
  /// Compares the newest list (if any) with the installed set and the packaged files; when
  /// nothing is to be downloaded the list becomes the installed one at once.
  Check CheckResources();
  /// Whether a check ran since the newest list came.
  bool Checked() const;
  /// Whether a newer list than the installed set was downloaded.
  bool HasNewerList() const;
  /// The resources the last check found to download.
  std::vector<VersionListEntry> ToDownload() const;
  /// Already stored by an earlier try of this update.
  bool HasStored(const VersionListEntry& entry) const { return store_.HasStored(entry, /*checkHash=*/true); }
  /// Checks a downloaded resource against its entry and stores it.
  bool StoreDownloaded(const VersionListEntry& entry, std::span<const uint8_t> packed, std::string& why);
  /// Makes the newest list the installed set once its files are in place; false when it cannot.
  bool InstallNewest();

 private:
  bool PackageHas(const VersionListEntry& entry) const;
  bool Install(const VersionList& latest);

  int packageResourceVersion_;
  InstalledResources store_;
  mutable std::mutex mutex_;
  std::optional<VersionList> installed_;
  std::optional<VersionList> latest_;
  std::vector<VersionListEntry> toUpdate_;
  bool checked_ = false;
};

}  // namespace carvex
