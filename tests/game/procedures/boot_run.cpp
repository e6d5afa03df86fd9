/*
 * Starts the app for a test, moves it on frame by frame and records what it traces, while scripted
 * fakes answer for the web and the resource downloads. The transport goes in with the options
 * before the boot; the updater and the build information are set on components of the booted
 * scene, ahead of the first Step. The fakes keep script and records in structs shared with the
 * test, which can read or change them while the app owns the fakes. Trace lines gather in one list
 * that later queries filter by kind.
 */
#include "boot_run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <unistd.h>

#include "engine/core/paths.h"
#include "engine/core/trace.h"
#include "engine/scene/world.h"
#include "framework/base/base_component.h"
#include "framework/procedure/procedure_manager.h"
#include "framework/registry/component_registry.h"
#include "framework/resource/resource_manager.h"
#include "game/frame/builtin_data_component.h"
#include "game/frame/game_entry.h"

namespace boot_test {

bool ScriptedTransport::Poll(int, carvex::WebResponse& response) {
  // With no responses scripted the poll reports nothing ready, so the request stays pending.
  if (shared_->responses.empty()) return false;
  // The index counts answers given, not request ids, and stops at the last response: with two
  // scripted, successive answers use 0, 1, 1.
  const size_t i = std::min(answered_, shared_->responses.size() - 1);
  ++answered_;
  response = shared_->responses[i];
  return true;
}

void FakeUpdater::UpdateVersionList(const carvex::VersionListInfo& info, std::string_view prefix,
                                    carvex::UpdateVersionListCallbacks callbacks) {
  // Recorded before the outcome is chosen, so failed calls count too. With failVersionLists at 1
  // the first call fails and the second succeeds, after which CheckVersionList answers Updated.
  shared_->versionListSeen = info;
  shared_->prefixSeen.assign(prefix);
  ++shared_->versionListCalls;
  if (shared_->failVersionLists > 0) {
    --shared_->failVersionLists;
    callbacks.onFailure(prefix, "the version list did not arrive");
    return;
  }
  shared_->versionListStale = false;
  callbacks.onSuccess("/tmp/version.list", prefix);
}

void FakeUpdater::CheckResources(carvex::CheckResourcesCompleteCallback onComplete) {
  int64_t total = 0;
  for (const Resource& r : shared_->resources) total += r.zipLength;
  // The full length is made up as twice the compressed one, as in UpdateResources: files of 1000,
  // 2000 and 3000 bytes give a count of 3, then 12000 and 6000.
  onComplete(0, 0, static_cast<int>(shared_->resources.size()), total * 2, total);
}

void FakeUpdater::UpdateResources(std::string_view prefix, carvex::ResourceUpdateReporter& reporter,
                                  carvex::UpdateResourcesCompleteCallback onComplete) {
  shared_->prefixSeen.assign(prefix);
  ++shared_->updateCalls;
  if (shared_->report) {
    shared_->report(reporter);
    // Stored after the report has returned, so the report cannot end its own update; the test
    // calls finish later.
    shared_->finish = std::move(onComplete);
    return;
  }
  for (const Resource& r : shared_->resources) {
    const std::string uri = std::string(prefix) + r.name;
    reporter.Started(r.name, uri, 0, r.zipLength, 0);
    reporter.Progressed(r.name, uri, r.zipLength / 2);
    if (shared_->failUpdates > 0) {
      reporter.Failed(r.name, uri, 3, 3, "the link went down");
      continue;
    }
    reporter.Succeeded(r.name, uri, r.zipLength * 2, r.zipLength);
  }
  // Read before the countdown below: with failUpdates at 1, decrementing first would turn this
  // failed pass into a success.
  const bool ok = shared_->failUpdates == 0;
  if (shared_->failUpdates > 0) --shared_->failUpdates;
  onComplete("", ok);
}

std::string VersionReply(bool forceUpdate, const std::string& prefix) {
  // Tests compare the lengths and hash codes with what the updater receives, so changing a number
  // here means changing them too.
  carvex::Json j = {{"ForceUpdateGame", forceUpdate}, {"LatestGameVersion", "0.2.0"}, {"InternalGameVersion", 2},
                    {"InternalResourceVersion", 7},   {"UpdatePrefixUri", prefix},  {"VersionListLength", 100},
                    {"VersionListHashCode", 101},     {"VersionListZipLength", 60}, {"VersionListZipHashCode", 61}};
  return j.dump();
}

std::string ShortName(const std::string& typeName) {
  const std::string prefix = "Kestrel.Procedure.Procedure";
  return typeName.rfind(prefix, 0) == 0 ? typeName.substr(prefix.size()) : typeName;
}

BootRun::BootRun(Setup setup) {
  // The process id keeps parallel test processes apart, the serial keeps runs within one process
  // apart.
  static std::atomic<int> serial{0};
  dataDir_ = setup.dataDir;
  if (dataDir_.empty()) {
    ownDataDir_ = true;
    dataDir_ = std::filesystem::temp_directory_path() /
               ("carvex_boot_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
    std::filesystem::remove_all(dataDir_);
  }
  std::filesystem::create_directories(dataDir_);

  carvex::AppOptions options;
  options.dataDir = dataDir_.string();
  // The default is the working directory, so tests have to run from the folder that holds
  // "Assets/".
  options.assetRoot = setup.assetRoot.empty() ? std::filesystem::current_path().string() : setup.assetRoot;
  if (setup.web) options.webTransport = std::make_unique<ScriptedTransport>(setup.web);
  app_ = std::make_unique<carvex::App>(std::move(options));

  carvex::World& world = app_->GetWorld();
  // Set before Boot so that lines traced while booting are kept. The writer is shared by the
  // process and captures this run, so two runs must not overlap.
  carvex::Trace::SetWriter([this](const std::string& line) { trace_.push_back(carvex::Json::parse(line)); });
  carvex::Trace::SetClock([&world] { return world.GetTime().FrameCount(); }, [&world] { return world.GetTime().Now(); });
  if (!app_->Boot()) {
    // A constructor cannot use the ASSERT macros, which return a value-less result, so the failure
    // is recorded and the remaining setup skipped.
    ADD_FAILURE() << "the launch scene did not boot";
    return;
  }
  carvex::ComponentRegistry& registry = carvex::ComponentRegistry::Of(world);
  if (setup.updater) {
    auto* resource = registry.Get<carvex::ResourceManager>();
    resource->resourceMode = carvex::ResourceMode::Updatable;
    resource->SetUpdater(std::make_unique<FakeUpdater>(setup.updater));
  }
  registry.Get<carvex::BaseComponent>()->editorResourceMode = setup.editorResourceMode;
  if (!setup.buildInfoJson.empty()) {
    buildInfoFile_ = dataDir_ / "BuildInfo.json";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // component is pointed at it.
    std::ofstream(buildInfoFile_) << setup.buildInfoJson;
    registry.Get<Kestrel::BuiltinDataComponent>()->SetBuildInfoTextAsset(
        carvex::AssetRef<carvex::TextAsset>(buildInfoFile_.string()));
  }
}

BootRun::~BootRun() {
  // The app goes first, while the writer can still store lines traced during shutdown and before
  // its data folder is removed. A folder given by the test stays.
  app_.reset();
  carvex::Trace::SetWriter({});
  if (ownDataDir_) std::filesystem::remove_all(dataDir_);
}

void BootRun::Step(int frames) {
  for (int i = 0; i < frames; ++i) app_->Step();
}

std::string BootRun::Current() const {
  const carvex::ProcedureManager* procedures = Kestrel::GameEntry::Procedure();
  const carvex::Procedure* current = procedures ? procedures->CurrentProcedure() : nullptr;
  return current ? ShortName(current->TypeName()) : std::string();
}

bool BootRun::RunUntil(const std::string& name, int maxFrames) {
  // Looks before stepping, so a run already there does not move, and once more after the last
  // step. A procedure entered and left within one step is missed here; Procedures() still lists it
  // if it was traced.
  for (int i = 0; i < maxFrames; ++i) {
    if (Current() == name) return true;
    app_->Step();
  }
  return Current() == name;
}

std::vector<carvex::Json> BootRun::TraceOf(const std::string& kind) const {
  std::vector<carvex::Json> lines;
  for (const carvex::Json& line : trace_)
    if (line.value("kind", "") == kind) lines.push_back(line);
  return lines;
}

std::vector<std::string> BootRun::Procedures() const {
  std::vector<std::string> names;
  for (const carvex::Json& line : trace_)
    if (line.value("kind", "") == "procedure") names.push_back(ShortName(line.value("name", "")));
  return names;
}

}  // namespace boot_test
