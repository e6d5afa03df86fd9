/*
 * Holds the process-wide folders and platform kind, and turns asset paths into file paths.
 * ResolveAsset tries the override map before the asset root, while the data folder is chosen on
 * first use and created by DataDir. Only the override map is guarded by a mutex; the other
 * settings are plain globals, so they must not be changed while another thread reads them.
 */
#include "engine/core/paths.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "engine/core/log.h"

namespace carvex {
namespace {

std::string g_assetRoot = ".";
std::string g_dataDir;
std::string g_toldCannotCreate;  // the data folder whose creation failed, said once
bool g_dataDirWritable = true;
PlatformKind g_platform = PlatformKind::LinuxDesktop;
std::mutex g_overrideMutex;
std::shared_ptr<const Paths::AssetOverrides> g_overrides;  // under g_overrideMutex

std::string DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/carvex";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::string(home) + "/.local/share/carvex";
  return "./carvex-data";
}

}  // namespace

const std::string& Paths::AssetRoot() { return g_assetRoot; }
void Paths::SetAssetRoot(std::string root) { g_assetRoot = root.empty() ? "." : std::move(root); }

std::string Paths::ResolveAsset(const std::string& assetPath) {
  if (!assetPath.empty() && assetPath.front() == '/') return assetPath;
  // This copy of the pointer keeps the map alive through the lookup, even if SetAssetOverrides
  // replaces it meanwhile.
  if (std::shared_ptr<const AssetOverrides> overrides = GetAssetOverrides()) {
    if (const auto it = overrides->find(assetPath); it != overrides->end()) return it->second;
  }
  return g_assetRoot + "/" + assetPath;
}

void Paths::SetAssetOverrides(std::shared_ptr<const AssetOverrides> overrides) {
  // An empty map is stored as null, so ResolveAsset skips the lookup.
  if (overrides && overrides->empty()) overrides.reset();
  std::lock_guard lock(g_overrideMutex);
  g_overrides = std::move(overrides);
}

std::shared_ptr<const Paths::AssetOverrides> Paths::GetAssetOverrides() {
  std::lock_guard lock(g_overrideMutex);
  return g_overrides;
}

const std::string& Paths::DataDir() {
  if (g_dataDir.empty()) g_dataDir = DefaultDataDir();
  // A folder marked unwritable, or one that already failed, is returned without another attempt.
  // The failure is remembered by path, so setting a different folder allows a new attempt and a
  // new warning.
  if (!g_dataDirWritable || g_toldCannotCreate == g_dataDir) return g_dataDir;
  std::error_code ec;
  std::filesystem::create_directories(g_dataDir, ec);
  if (ec) {
    g_toldCannotCreate = g_dataDir;
    Log::Warning(Str("cannot create data dir ", g_dataDir, ": ", ec.message()));
  }
  return g_dataDir;
}

const std::string& Paths::DataDirPath() {
  if (g_dataDir.empty()) g_dataDir = DefaultDataDir();
  return g_dataDir;
}

// An empty `dir` brings back the default at the next DataDir or DataDirPath call.
void Paths::SetDataDir(std::string dir) { g_dataDir = std::move(dir); }

bool Paths::DataDirWritable() { return g_dataDirWritable; }
void Paths::SetDataDirWritable(bool writable) { g_dataDirWritable = writable; }

// Compares text only. With the folder "/a/data", "/a/data/x" is inside, while "/a/database" and
// "/a/data" itself are not.
bool Paths::InDataDir(const std::string& path) {
  const std::string& dir = DataDirPath();
  return path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0 && path[dir.size()] == '/';
}

PlatformKind Paths::Platform() { return g_platform; }
void Paths::SetPlatform(PlatformKind kind) { g_platform = kind; }

const char* Paths::PlatformName(PlatformKind kind) {
  switch (kind) {
    case PlatformKind::LinuxDesktop: return "linux-desktop";
    case PlatformKind::Android: return "android";
    case PlatformKind::Headless: return "headless";
    case PlatformKind::Web: return "web";
  }
  return "linux-desktop";
}

}  // namespace carvex
