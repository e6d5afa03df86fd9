#pragma once
// BootRun: the real launch scene booted headless in a fresh data folder (kept across a second
// boot when asked), with the run trace collected so tests read the procedures entered. Fakes
// for the update path: a web transport answering the version request, and a resource updater
// that scripts what the HTTP one would report.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/serial/json.h"
#include "framework/misc/web_transport.h"
#include "framework/resource/resource_updater.h"
#include "game/app/app.h"

namespace boot_test {

/// Answers every request with the next scripted response (the last one repeats); records the
/// addresses asked for.
class ScriptedTransport : public carvex::WebTransport {
 public:
  struct Shared {
    std::vector<carvex::WebResponse> responses;
    std::vector<std::string> uris;
  };
  explicit ScriptedTransport(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
  void Begin(int, std::string_view uri, std::span<const uint8_t>) override { shared_->uris.emplace_back(uri); }
  bool Poll(int, carvex::WebResponse& response) override;
  void Abort(int) override {}

 private:
  std::shared_ptr<Shared> shared_;
  size_t answered_ = 0;
};

/// A resource updater whose answers the test sets: the version list is stale or not, the check
/// finds `resources` (name, compressed length), and updating reports each one as started,
/// halfway, done; `failUpdates` updates fail before one succeeds.
class FakeUpdater : public carvex::ResourceUpdater {
 public:
  struct Resource {
    std::string name;
    int64_t zipLength = 0;
  };
  struct Shared {
    bool versionListStale = false;
    std::vector<Resource> resources;
    int failUpdates = 0;
    int failVersionLists = 0;
    std::string prefixSeen;
    carvex::VersionListInfo versionListSeen;
    int updateCalls = 0;
    int versionListCalls = 0;
    /// When set, updating reports this instead of the resources, and waits: `finish` ends it.
    std::function<void(carvex::ResourceUpdateReporter&)> report;
    carvex::UpdateResourcesCompleteCallback finish;
  };
  explicit FakeUpdater(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

  int InternalResourceVersion() const override { return 1; }
  void InitResources(carvex::InitResourcesCompleteCallback onComplete) override { onComplete(); }
  carvex::CheckVersionListResult CheckVersionList(int) override {
    return shared_->versionListStale ? carvex::CheckVersionListResult::NeedUpdate
                                     : carvex::CheckVersionListResult::Updated;
  }
  void UpdateVersionList(const carvex::VersionListInfo& info, std::string_view prefix,
                         carvex::UpdateVersionListCallbacks callbacks) override;
  void CheckResources(carvex::CheckResourcesCompleteCallback onComplete) override;
  void UpdateResources(std::string_view prefix, carvex::ResourceUpdateReporter& reporter,
                       carvex::UpdateResourcesCompleteCallback onComplete) override;

 private:
  std::shared_ptr<Shared> shared_;
};

/// A version reply as the version server writes it.
std::string VersionReply(bool forceUpdate, const std::string& prefix = "http://127.0.0.1/res/");

class BootRun {
 public:
  struct Setup {
    /// The data folder; empty makes a fresh one (removed with the run).
    std::filesystem::path dataDir;
    /// The folder holding "Assets/"; empty: the repository's.
    std::string assetRoot;
    /// Updatable mode with these fakes when set.
    std::shared_ptr<ScriptedTransport::Shared> web;
    std::shared_ptr<FakeUpdater::Shared> updater;
    /// The framework's editor resource mode flag.
    bool editorResourceMode = false;
    /// Build information text to use instead of the shipped asset (empty: the shipped one).
    std::string buildInfoJson;

    Setup& DataDir(std::filesystem::path dir) { dataDir = std::move(dir); return *this; }
    Setup& AssetRoot(std::string root) { assetRoot = std::move(root); return *this; }
    Setup& Updatable(std::shared_ptr<ScriptedTransport::Shared> w, std::shared_ptr<FakeUpdater::Shared> u) {
      web = std::move(w);
      updater = std::move(u);
      return *this;
    }
    Setup& EditorResourceMode() { editorResourceMode = true; return *this; }
    Setup& BuildInfo(std::string json) { buildInfoJson = std::move(json); return *this; }
  };

  explicit BootRun(Setup setup);
  ~BootRun();
  BootRun(const BootRun&) = delete;
  BootRun& operator=(const BootRun&) = delete;

  carvex::App& GetApp() { return *app_; }
  void Step(int frames = 1);
  /// Steps until the current procedure is `name` (short: "Main"), at most `maxFrames`.
  bool RunUntil(const std::string& name, int maxFrames = 600);
  /// The procedures entered, short names ("Launch", "Splash", ...), in order.
  std::vector<std::string> Procedures() const;
  /// The trace lines of one kind ("jump", "form", ...), in order.
  std::vector<carvex::Json> TraceOf(const std::string& kind) const;
  /// Short name of the current procedure ("" before the first).
  std::string Current() const;
  const std::filesystem::path& DataDir() const { return dataDir_; }

 private:
  std::filesystem::path dataDir_;
  bool ownDataDir_ = false;
  std::filesystem::path buildInfoFile_;
  std::unique_ptr<carvex::App> app_;
  std::vector<carvex::Json> trace_;
};

/// Short procedure name: "Kestrel.Procedure.ProcedureMain" -> "Main".
std::string ShortName(const std::string& typeName);

}  // namespace boot_test
