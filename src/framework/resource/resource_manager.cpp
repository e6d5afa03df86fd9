/*
 * Serves asset loads and resource updates from one per-frame tick. LoadAsset puts a request into
 * waiting_, and a later OnFrame moves it to work_, where CompleteLoad reads it through Load and
 * calls back. Update calls go to the current updater with their callbacks wrapped in Post, so
 * answers from any thread become jobs that RunJobs carries out in OnFrame. Loads and jobs carry
 * the frame they were made in and run only in a later one, so these callbacks do not run inside
 * the call that asked for them. LoadAssetNow is the direct way, without queue or callbacks.
 */
#include "framework/resource/resource_manager.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/serial/asset_resolvers.h"
#include "engine/serial/object_template.h"
#include "framework/event/event_pool.h"
#include "framework/event/resource_update_events.h"
#include "framework/registry/component_registry.h"
#include "framework/resource/file_assets.h"
#include "framework/resource/local_resource_updater.h"

namespace carvex {
namespace {

// The error_code form makes a missing or unreachable path give false instead of throwing; a
// directory gives false too.
bool IsFile(const std::string& resolved) {
  std::error_code ec;
  return std::filesystem::is_regular_file(resolved, ec);
}

// Reads the whole file; false with the reason when it cannot.
bool ReadFileBytes(const std::string& resolved, std::vector<uint8_t>& out, std::string& why) {
  // Opened at the end so that tellg gives the size.
  std::ifstream in(resolved, std::ios::binary | std::ios::ate);
  if (!in) {
    why = Str("cannot open '", resolved, "'");
    return false;
  }
  const std::streamoff size = in.tellg();
  if (size < 0) {
    why = Str("cannot tell the size of '", resolved, "'");
    return false;
  }
  out.resize(static_cast<size_t>(size));
  in.seekg(0);
  // An empty file skips the read and succeeds with no bytes.
  if (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), size)) {
    why = Str("cannot read '", resolved, "'");
    return false;
  }
  return true;
}

// An owner that is gone, or destroyed and waiting for removal, gets no more callbacks.
bool OwnerGone(const Ref<Object>& owner) {
  Object* object = owner.Get();
  if (!object) return true;
  if (const auto* sceneObject = dynamic_cast<const SceneObject*>(object)) return sceneObject->IsDestroying();
  if (const auto* component = dynamic_cast<const Component*>(object)) return component->GetObject().IsDestroying();
  // Objects that are neither scene objects nor components count as present as long as the
  // reference finds them.
  return false;
}

// Null when the world has no registry or the registry has no pool; callers have to check.
EventPool* FindEventPool(World& world) {
  ComponentRegistry* registry = ComponentRegistry::Find(world);
  return registry ? registry->Get<EventPool>() : nullptr;
}

}  // namespace

// Turns an updater's per-file reports into resource update events, fired from the main thread.
class ResourceManager::EventReporter final : public ResourceUpdateReporter {
 public:
  explicit EventReporter(ResourceManager& manager) : manager_(manager) {}

  void Started(std::string_view name, std::string_view downloadUri, int64_t currentLength,
               int64_t compressedLength, int retryCount) override {
    // The names are copied into the closure, because it runs in a later frame when the string
    // views may no longer be valid.
    Fire([=, name = std::string(name), uri = std::string(downloadUri)] {
      return ResourceUpdateStartedEvent::Create(name, uri, currentLength, compressedLength, retryCount);
    });
  }
  void Progressed(std::string_view name, std::string_view downloadUri, int64_t currentLength) override {
    Fire([=, name = std::string(name), uri = std::string(downloadUri)] {
      return ResourceUpdateProgressEvent::Create(name, uri, currentLength);
    });
  }
  void Succeeded(std::string_view name, std::string_view downloadUri, int64_t length,
                 int64_t compressedLength) override {
    // updatedNames_ is changed only inside jobs, so it needs no lock. An updater that reports a
    // file before it completes the update gets this job run before the completion job in
    // UpdateResources, which reads the names.
    manager_.Post([this, name = std::string(name)] { manager_.updatedNames_.push_back(name); });
    Fire([=, name = std::string(name), uri = std::string(downloadUri)] {
      return ResourceUpdateSucceededEvent::Create(name, uri, length, compressedLength);
    });
  }
  void Failed(std::string_view name, std::string_view downloadUri, int retryCount, int totalRetryCount,
              std::string_view errorMessage) override {
    Fire([=, name = std::string(name), uri = std::string(downloadUri), message = std::string(errorMessage)] {
      return ResourceUpdateFailedEvent::Create(name, uri, retryCount, totalRetryCount, message);
    });
  }

 private:
  template <typename Make>
  void Fire(Make make) {
    // The event is also created inside the job, so both Create and Fire happen during OnFrame,
    // whichever thread made the report.
    manager_.Post([this, make = std::move(make)] {
      EventPool* events = FindEventPool(manager_.GetWorld());
      if (!events) {
        Log::Warning("[Resource] no event pool; a resource update report is dropped");
        return;
      }
      events->Fire(&manager_, make());
    });
  }

  ResourceManager& manager_;
};

// The manager must be constructed on the thread that runs its frames, since Post compares against
// the thread noted here. Starting with a LocalResourceUpdater means updater_ can be used without a
// null check.
ResourceManager::ResourceManager()
    : updater_(std::make_unique<LocalResourceUpdater>()),
      reporter_(std::make_unique<EventReporter>(*this)),
      mainThread_(std::this_thread::get_id()) {
  waiting_.reserve(32);
  work_.reserve(32);
  jobs_.reserve(8);
  jobWork_.reserve(8);
}

ResourceManager::~ResourceManager() {
  // The updater may still answer from its threads while it stops; its answers post jobs here.
  updater_.reset();
}

const std::string& ResourceManager::ReadOnlyPath() { return Paths::AssetRoot(); }
const std::string& ResourceManager::ReadWritePath() { return Paths::DataDir(); }

uint64_t ResourceManager::FrameNow() const { return GetWorld().GetTime().FrameCount(); }

// --- Loading -------------------------------------------------------------------------------------

int ResourceManager::LoadAsset(std::string_view assetName, int priority, LoadAssetCallbacks callbacks,
                               std::any userData) {
  // The empty kind makes Load work it out from the asset name.
  return LoadAsset(assetName, std::string_view(), priority, std::move(callbacks), std::move(userData));
}

int ResourceManager::LoadAsset(std::string_view assetName, std::string_view kind, int priority,
                               LoadAssetCallbacks callbacks, std::any userData) {
  Waiting load;
  load.id = nextLoadId_++;
  load.assetName.assign(assetName);
  load.kind.assign(kind);
  load.priority = priority;
  // OnFrame takes only loads with an earlier frame number, so one asked in frame 10 completes in
  // frame 11 at the soonest.
  load.frame = FrameNow();
  load.requestedAt = GetWorld().GetTime().RealNow();
  // Noted while the callbacks are still here. OwnerGone answers true when a reference finds no
  // object, so CompleteLoad needs this flag to tell a load without an owner from one whose owner
  // is gone.
  load.hasOwner = !callbacks.owner.IsEmpty();
  load.callbacks = std::move(callbacks);
  load.userData = std::move(userData);
  // Finds the first entry of lower priority, which keeps the queue sorted from high to low and
  // equal priorities in the order asked: a load of priority 3 added to 5, 3, 1 goes between 3 and
  // 1.
  const auto at = std::find_if(waiting_.begin(), waiting_.end(),
                               [&](const Waiting& w) { return w.priority < priority; });
  const int id = load.id;
  waiting_.insert(at, std::move(load));
  return id;
}

int ResourceManager::LoadText(std::string_view assetName, int priority, LoadAssetCallbacks callbacks,
                              std::any userData) {
  return LoadAsset(assetName, asset_kind::kText, priority, std::move(callbacks), std::move(userData));
}

int ResourceManager::LoadBytes(std::string_view assetName, int priority, LoadAssetCallbacks callbacks,
                               std::any userData) {
  return LoadAsset(assetName, asset_kind::kBytes, priority, std::move(callbacks), std::move(userData));
}

bool ResourceManager::CancelLoad(int loadId) {
  // 0 marks a cancelled entry in work_, so it must not be accepted as an id to look for.
  if (loadId <= 0) return false;
  const auto match = [&](const Waiting& w) { return w.id == loadId; };
  if (std::erase_if(waiting_, match) > 0) return true;
  // One completing in this very update (cancelled by an earlier callback).
  const auto it = std::find_if(work_.begin(), work_.end(), match);
  if (it == work_.end()) return false;
  // The entry is only marked, not erased: OnFrame is walking work_ by index and CompleteLoad may
  // hold a reference to an entry. CompleteLoad skips id 0.
  it->id = 0;
  return true;
}

// Loads within the call, without regard to priority or the frame budget. `errorMessage` is
// overwritten on success too, with an empty text.
LoadedAsset ResourceManager::LoadAssetNow(std::string_view assetName, std::string_view kind,
                                          std::string* errorMessage) {
  LoadAssetStatus status = LoadAssetStatus::AssetError;
  std::string error;
  LoadedAsset asset = Load(assetName, kind, status, error);
  if (errorMessage) *errorMessage = std::move(error);
  return asset;
}

bool ResourceManager::HasAsset(std::string_view assetName) {
  // Tells only that the file is there, not that it can be read or decoded.
  return !assetName.empty() && IsFile(Paths::ResolveAsset(std::string(assetName)));
}

// Picks the way to load by kind. Templates and scenes go through the template cache; for other
// kinds a decoder registered here comes first, then a shared AssetResolver, and a kind known to
// neither is returned as raw bytes. `status` stays AssetError on failures other than a missing
// file, which sets NotExist, so it means something only when the returned asset is empty.
LoadedAsset ResourceManager::Load(std::string_view assetName, std::string_view kind, LoadAssetStatus& status,
                                  std::string& error) {
  status = LoadAssetStatus::AssetError;
  if (assetName.empty()) {
    error = "an asset load needs an asset name";
    Log::Error(Str("[Resource] ", error));
    return {};
  }
  const std::string assetKind(kind.empty() ? decoders_.KindOf(assetName) : kind);
  if (assetKind == asset_kind::kTemplate || assetKind == asset_kind::kScene)
    return LoadTemplate(assetName, assetKind == asset_kind::kScene, status, error);

  const std::string path(assetName);
  const std::string resolved = Paths::ResolveAsset(path);
  if (!IsFile(resolved)) {
    status = LoadAssetStatus::NotExist;
    error = Str("asset '", path, "' does not exist (no file at '", resolved, "')");
    Log::Error(Str("[Resource] ", error));
    return {};
  }

  // The resolver is looked up only when there is no decoder, so registering a decoder for a kind
  // overrides the shared loader.
  const AssetDecoders::Decoder* decoder = decoders_.FindDecoder(assetKind);
  AssetResolver* resolver = decoder ? nullptr : AssetResolvers::Default().Find(assetKind);
  if (resolver) {
    // Another module already loads this kind by path (and caches it).
    std::string why;
    std::shared_ptr<const void> value = resolver->Load(path, why);
    if (!value) {
      error = Str("cannot load '", path, "' as ", assetKind, ": ", why);
      Log::Error(Str("[Resource] ", error));
      return {};
    }
    return LoadedAsset(assetKind, std::move(value), resolver->AssetType());
  }

  std::vector<uint8_t> bytes;
  std::string why;
  if (!ReadFileBytes(resolved, bytes, why)) {
    error = Str("cannot read asset '", path, "': ", why);
    Log::Error(Str("[Resource] ", error));
    return {};
  }
  // An unknown kind is not an error: the caller gets a BytesAsset labelled with that kind.
  if (!decoder) {
    auto file = std::make_shared<BytesAsset>();
    file->path = path;
    file->bytes = std::move(bytes);
    return LoadedAsset::Of<BytesAsset>(assetKind, std::move(file));
  }
  LoadedAsset asset;
  // A decoder that throws is turned into an ordinary failed load, so the exception does not leave
  // OnFrame and stop the loads behind it.
  try {
    asset = (*decoder)(assetName, std::move(bytes), why);
  } catch (const std::exception& e) {
    asset = {};
    why = e.what();
  }
  if (!asset) {
    error = Str("cannot decode '", path, "' as ", assetKind, ": ", why.empty() ? "the decoder gave nothing" : why);
    Log::Error(Str("[Resource] ", error));
    return {};
  }
  // A decoder may leave the kind empty; the same value and type are then wrapped again with the
  // kind that was looked up.
  if (asset.Kind().empty()) asset = LoadedAsset(assetKind, asset.Raw(), asset.Type());
  return asset;
}

LoadedAsset ResourceManager::LoadTemplate(std::string_view assetName, bool scene, LoadAssetStatus& status,
                                          std::string& error) {
  const std::string path(assetName);
  const std::string resolved = Paths::ResolveAsset(path);
  // Checked before the cache is asked, so a template whose file has been removed is reported as
  // missing even if it was read before.
  if (!IsFile(resolved)) {
    status = LoadAssetStatus::NotExist;
    error = Str("asset '", path, "' does not exist (no file at '", resolved, "')");
    Log::Error(Str("[Resource] ", error));
    return {};
  }
  auto loaded = templates_.Load(path);
  if (!loaded) {
    // The cache logged the problem when it read the file. Forget it, so that the next load
    // reads the file again (and says again what is wrong) instead of answering from the cache.
    templates_.Forget(path);
    error = Str("cannot read '", path, "': ", loaded.Error().ToString());
    return {};
  }
  const TemplateCache::TemplatePtr& tmpl = loaded.Value();
  // The cache is asked by path alone, so a scene requested as a template, or the reverse, is
  // caught here.
  if (tmpl->IsScene() != scene) {
    error = scene ? Str("'", path, "' is an object template, not a scene")
                  : Str("'", path, "' is a scene, not an object template");
    Log::Error(Str("[Resource] ", error));
    return {};
  }
  return LoadedAsset::Of<ObjectTemplate>(std::string(scene ? asset_kind::kScene : asset_kind::kTemplate), tmpl);
}

// Does one load and calls at most one callback. The id is tested before and after Load, because
// code run by the load may cancel it.
void ResourceManager::CompleteLoad(Waiting& load) {
  if (load.id == 0) return;
  LoadAssetStatus status = LoadAssetStatus::AssetError;
  std::string error;
  const LoadedAsset asset = Load(load.assetName, load.kind, status, error);
  if (load.id == 0) return;  // a decoder cancelled it
  // Asked after loading, so an owner destroyed by an earlier callback in this frame is noticed.
  // Neither callback runs then.
  if (load.hasOwner && OwnerGone(load.callbacks.owner)) return;
  if (asset) {
    if (!load.callbacks.onSuccess) return;
    // Measured in real time from the request, so it includes the wait in the queue.
    const float duration = static_cast<float>(GetWorld().GetTime().RealNow() - load.requestedAt);
    load.callbacks.onSuccess(LoadAssetSuccess{load.assetName, asset, duration, load.userData});
  } else if (load.callbacks.onFailure) {
    load.callbacks.onFailure(LoadAssetFailure{load.assetName, status, error, load.userData});
  }
}

// --- Update path ---------------------------------------------------------------------------------

void ResourceManager::SetUpdater(std::unique_ptr<ResourceUpdater> updater) {
  // Null brings back the LocalResourceUpdater, which keeps updater_ set for the calls below.
  updater_ = updater ? std::move(updater) : std::make_unique<LocalResourceUpdater>();
}

void ResourceManager::InitResources(InitResourcesCompleteCallback onComplete) {
  // Even an updater that answers at once only posts a job here: an answer given in frame 10
  // reaches the caller in frame 11.
  updater_->InitResources([this, onComplete = std::move(onComplete)] {
    Post([onComplete] {
      if (onComplete) onComplete();
    });
  });
}

CheckVersionListResult ResourceManager::CheckVersionList(int latestInternalResourceVersion) {
  return updater_->CheckVersionList(latestInternalResourceVersion);
}

void ResourceManager::UpdateVersionList(int versionListLength, int versionListHashCode, int versionListZipLength,
                                        int versionListZipHashCode, UpdateVersionListCallbacks callbacks) {
  const VersionListInfo info{versionListLength, versionListHashCode, versionListZipLength, versionListZipHashCode};
  // Two closures need the same callbacks and std::function may copy them, so both share one
  // object.
  auto shared = std::make_shared<UpdateVersionListCallbacks>(std::move(callbacks));
  UpdateVersionListCallbacks posted;
  posted.onSuccess = [this, shared](std::string_view downloadPath, std::string_view downloadUri) {
    Post([shared, path = std::string(downloadPath), uri = std::string(downloadUri)] {
      if (shared->onSuccess) shared->onSuccess(path, uri);
    });
  };
  posted.onFailure = [this, shared](std::string_view downloadUri, std::string_view errorMessage) {
    Post([shared, uri = std::string(downloadUri), message = std::string(errorMessage)] {
      if (shared->onFailure) shared->onFailure(uri, message);
    });
  };
  updater_->UpdateVersionList(info, updatePrefixUri_, std::move(posted));
}

void ResourceManager::CheckResources(CheckResourcesCompleteCallback onComplete) {
  updater_->CheckResources([this, onComplete = std::move(onComplete)](int moved, int removed, int updateCount,
                                                                      int64_t length, int64_t compressed) {
    // Captures the counts and the callback by value, since the job outlives this call.
    Post([=] {
      if (onComplete) onComplete(moved, removed, updateCount, length, compressed);
    });
  });
}

void ResourceManager::UpdateResources(UpdateResourcesCompleteCallback onComplete) {
  updater_->UpdateResources(updatePrefixUri_, *reporter_,
                            [this, onComplete = std::move(onComplete)](std::string_view group, bool result) {
                              Post([this, onComplete, group = std::string(group), result] {
                                // Templates read before the update are read again from the
                                // new files; copies already made keep what they were made from.
                                if (result)
                                  for (const std::string& name : updatedNames_) templates_.Forget(name);
                                // Cleared after a failure as well, so names do not carry over.
                                // PolledResourceUpdater reports files it already stored as
                                // succeeded again on the next try, which brings their names back.
                                updatedNames_.clear();
                                if (onComplete) onComplete(group, result);
                              });
                            });
}

void ResourceManager::Post(std::function<void()> job) {
  if (!job) return;
  // Answers from other threads cannot be inside the caller's call: the next update runs them.
  const uint64_t frame = std::this_thread::get_id() == mainThread_ ? FrameNow() : 0;
  std::lock_guard lock(jobMutex_);
  jobs_.push_back({frame, std::move(job)});
}

// Moves the jobs from earlier frames to jobWork_ and closes the gaps, keeping the order in both
// lists. With jobs from frames 9, 10 and 9, a run in frame 10 takes the first and third and keeps
// the second.
void ResourceManager::RunJobs(uint64_t frame) {
  {
    std::lock_guard lock(jobMutex_);
    if (jobs_.empty()) return;
    size_t keep = 0;
    for (size_t i = 0; i < jobs_.size(); ++i) {
      if (jobs_[i].frame < frame) {
        jobWork_.push_back(std::move(jobs_[i]));
      } else {
        if (keep != i) jobs_[keep] = std::move(jobs_[i]);
        ++keep;
      }
    }
    jobs_.erase(jobs_.begin() + static_cast<std::ptrdiff_t>(keep), jobs_.end());
  }
  // Run after the lock is released, because a job may lead to another Post, which takes the same
  // lock. Such a job goes to jobs_, so this loop's list does not change.
  for (Job& job : jobWork_) job.run();
  jobWork_.clear();
}

// --- Frame ---------------------------------------------------------------------------------------

void ResourceManager::OnFrame(float dt) {
  (void)dt;
  const uint64_t frame = FrameNow();
  // Jobs go first, then the updater, then loads. Answers the updater posts during Update carry
  // this frame's number and wait for the next RunJobs.
  RunJobs(frame);
  updater_->Update(GetWorld().GetTime().RealDeltaTime());
  if (waiting_.empty()) return;

  // Take the loads asked before this frame, in queue order, up to the budget; loads asked from
  // here on (by the callbacks below) wait for the next frame.
  const size_t budget = loadsPerFrame > 0 ? static_cast<size_t>(loadsPerFrame) : std::numeric_limits<size_t>::max();
  size_t keep = 0;
  for (size_t i = 0; i < waiting_.size(); ++i) {
    // work_ is empty when this loop starts, so its size counts the loads taken in this frame. With
    // a budget of 2 and three loads due, the first two are taken and the third stays at the front
    // of the queue.
    if (work_.size() < budget && waiting_[i].frame < frame) {
      work_.push_back(std::move(waiting_[i]));
    } else {
      if (keep != i) waiting_[keep] = std::move(waiting_[i]);
      ++keep;
    }
  }
  waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(keep), waiting_.end());
  // Callbacks may add loads, but those go to waiting_, so work_ keeps its size and the references
  // passed here stay valid.
  for (size_t i = 0; i < work_.size(); ++i) CompleteLoad(work_[i]);
  work_.clear();
}

// Pending loads and posted answers are dropped without calling their callbacks, neither success
// nor failure. jobs_ needs the lock because an updater may post from another thread.
void ResourceManager::OnUnregistering() {
  waiting_.clear();
  std::lock_guard lock(jobMutex_);
  jobs_.clear();
}

}  // namespace carvex
