#pragma once
// ResourceManager: the framework's resource component. It loads assets by asset path
// ("Assets/Project/DataTables/LevelMapInfo.bytes"), resolved against the asset root
// (Paths::AssetRoot): text, bytes, kinds that a decoder turns into values (textures, sprites,
// sounds — see AssetDecoders), object templates and scenes (through its TemplateCache).
//
// Asynchronous loads wait in a queue, higher priority first and in request order within a
// priority, and complete during the manager's frame update in a frame later than the one they
// were asked in — never inside the call. Files are read on the main thread then; at most
// `loadsPerFrame` loads complete per frame. A load that fails logs one line naming the asset.
// Synchronous loads (LoadAssetNow) are for the engine's own use at startup.
//
// It also carries the resource mode and the update path's calls that the startup procedures
// make; these go to the installed ResourceUpdater (LocalResourceUpdater by default: everything
// is up to date) and answer on the main thread in a later frame.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/serial/template_cache.h"
#include "framework/registry/framework_component.h"
#include "framework/resource/asset_decoders.h"
#include "framework/resource/load_asset_callbacks.h"
#include "framework/resource/loaded_asset.h"
#include "framework/resource/resource_mode.h"
#include "framework/resource/resource_update_callbacks.h"
#include "framework/resource/resource_updater.h"

namespace carvex {

class ResourceManager : public FrameworkComponent {
 public:
  ResourceManager();
  ~ResourceManager() override;

  /// Where resources come from (scene data); the startup procedures branch on it.
  ResourceMode resourceMode = ResourceMode::Package;
  /// Loads completed per frame at most (scene data); 0 or less completes every waiting load.
  int loadsPerFrame = 0;

  ResourceMode GetResourceMode() const { return resourceMode; }
  /// The folder asset paths are resolved against (the one holding "Assets/").
  static const std::string& ReadOnlyPath();
  /// The writable data folder (downloaded resources would go here).
  static const std::string& ReadWritePath();

  // --- Loading -------------------------------------------------------------------------------

  /// Queues a load of `assetName` as the kind its extension names (see AssetDecoders::KindOf)
  /// and returns its load id (from 1). Higher `priority` completes first. An empty name is
  /// logged and fails like a missing file (in a later frame, too).
  int LoadAsset(std::string_view assetName, int priority, LoadAssetCallbacks callbacks, std::any userData = {});
  /// Queues a load of `assetName` as `kind` (asset_kind::kText reads any file as text, ...).
  int LoadAsset(std::string_view assetName, std::string_view kind, int priority, LoadAssetCallbacks callbacks,
                std::any userData = {});
  /// A file as its text (TextAsset), whatever its extension.
  int LoadText(std::string_view assetName, int priority, LoadAssetCallbacks callbacks, std::any userData = {});
  /// A file as its bytes (BytesAsset), whatever its extension.
  int LoadBytes(std::string_view assetName, int priority, LoadAssetCallbacks callbacks, std::any userData = {});
  /// Drops a waiting load; neither of its callbacks runs. False when no load has that id any more.
  bool CancelLoad(int loadId);
  /// Loads waiting to complete.
  size_t WaitingLoadCount() const { return waiting_.size(); }

  /// Loads `assetName` at once (kind from the extension when `kind` is empty). Returns an empty
  /// asset on failure, with one log line and the reason in `errorMessage` when given.
  LoadedAsset LoadAssetNow(std::string_view assetName, std::string_view kind = {},
                           std::string* errorMessage = nullptr);
  /// Whether a file exists at the asset path.
  static bool HasAsset(std::string_view assetName);

  /// Extension kinds and decoders; the renderer and audio modules plug theirs in here.
  AssetDecoders& Decoders() { return decoders_; }
  /// The cache that reads this manager's templates and scenes (the scene manager instantiates
  /// scenes from it).
  TemplateCache& Templates() { return templates_; }

  // --- Update path -----------------------------------------------------------------------------

  /// Installs the updater the update-path calls go to (owned); nullptr goes back to the local one.
  void SetUpdater(std::unique_ptr<ResourceUpdater> updater);
  ResourceUpdater& Updater() { return *updater_; }

  /// Base address of downloadable resources (from the version server).
  const std::string& UpdatePrefixUri() const { return updatePrefixUri_; }
  void SetUpdatePrefixUri(std::string_view uri) { updatePrefixUri_.assign(uri); }
  /// The resource version of the local files.
  int InternalResourceVersion() const { return updater_->InternalResourceVersion(); }

  /// Gets the local resources ready (single-package mode); `onComplete` runs in a later frame.
  void InitResources(InitResourcesCompleteCallback onComplete);
  /// Whether the local version list is behind `latestInternalResourceVersion`. Answers at once.
  CheckVersionListResult CheckVersionList(int latestInternalResourceVersion);
  /// Downloads the version list the version server described.
  void UpdateVersionList(int versionListLength, int versionListHashCode, int versionListZipLength,
                         int versionListZipHashCode, UpdateVersionListCallbacks callbacks);
  /// Compares the local resources with the version list.
  void CheckResources(CheckResourcesCompleteCallback onComplete);
  /// Downloads every resource the check found; each file fires the resource update events
  /// (started, progress, succeeded, failed) on the event pool. Once it succeeds, templates and
  /// scenes of the updated files are read from the new files at their next load.
  void UpdateResources(UpdateResourcesCompleteCallback onComplete);

  /// Runs `job` on the main thread during the next frame update of this manager (a later frame
  /// when called on the main thread). Thread-safe.
  void Post(std::function<void()> job);

 protected:
  /// Runs posted answers, lets the updater poll, then completes waiting loads.
  void OnFrame(float dt) override;
  /// Drops waiting loads and posted answers without calling them.
  void OnUnregistering() override;

 private:
  struct Waiting {
    int id = 0;  ///< 0 once cancelled
    std::string assetName;
    std::string kind;
    int priority = 0;
    uint64_t frame = 0;        ///< frame it was asked in; completes in a later one
    double requestedAt = 0.0;  ///< world real time of the request
    LoadAssetCallbacks callbacks;
    bool hasOwner = false;
    std::any userData;
  };
  struct Job {
    uint64_t frame = 0;  ///< runs in a frame later than this one
    std::function<void()> run;
  };
  class EventReporter;

  uint64_t FrameNow() const;
  void CompleteLoad(Waiting& load);
  LoadedAsset Load(std::string_view assetName, std::string_view kind, LoadAssetStatus& status, std::string& error);
  LoadedAsset LoadTemplate(std::string_view assetName, bool scene, LoadAssetStatus& status, std::string& error);
  void RunJobs(uint64_t frame);

  AssetDecoders decoders_;
  TemplateCache templates_;
  std::vector<Waiting> waiting_;  ///< sorted: higher priority first, request order within one
  std::vector<Waiting> work_;     ///< the loads completing in this frame update
  int nextLoadId_ = 1;

  std::unique_ptr<ResourceUpdater> updater_;
  std::unique_ptr<EventReporter> reporter_;
  std::string updatePrefixUri_;
  std::vector<std::string> updatedNames_;  ///< files the running update has stored (main thread)
  std::mutex jobMutex_;
  std::vector<Job> jobs_;     ///< posted answers, under jobMutex_
  std::vector<Job> jobWork_;  ///< the jobs running in this frame update
  std::thread::id mainThread_;
};

}  // namespace carvex
