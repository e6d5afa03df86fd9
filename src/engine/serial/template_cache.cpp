/*
 * Reads prefab and scene files into cached templates and copies those into worlds. Every read goes
 * through LoadEntry, which enters the path in entries_ and on the loading_ stack before
 * TemplateBuilder runs, so a file reached again while it is being read is recognised. The builder
 * comes back in by two routes: nested instances through LoadNested, where reaching a file still
 * being read is an error, and asset fields through TemplateAssets, where it is allowed. Failures
 * stay in entries_ with their error, and the callers that instantiate log them again on each later
 * use.
 */
#include "engine/serial/template_cache.h"

#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/quote.h"
#include "engine/scene/world.h"
#include "engine/serial/json_source.h"
#include "engine/serial/load_limits.h"
#include "engine/serial/object_copier.h"
#include "engine/serial/template_builder.h"

namespace carvex {
namespace {

// "Assets/Project/Prefabs/Knife.prefab" -> "Knife".
std::string FileStem(const std::string& path) {
  // A name that starts with its only dot is kept whole, so "a/.prefab" gives ".prefab"; a path
  // ending in a slash leaves nothing and gives "Object".
  size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name.empty() ? std::string("Object") : name;
}

// An empty file counts as read: inserting no characters sets the fail bit of `buffer`, not the bad
// bit of `in`, so `text` is empty and the result true.
bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return !in.bad();
}

// How the error of a file whose nested template failed begins.
constexpr std::string_view kNestedFailure = "template '";

}  // namespace

// Serves "template" asset fields from the cache reading the file. A template still being read
// (one that names itself, or two that name each other) is handed out as it is: it is complete
// by the time anything can instantiate it.
class TemplateCache::TemplateAssets final : public TypedAssetResolver<ObjectTemplate> {
 public:
  explicit TemplateAssets(TemplateCache& cache) : cache_(cache) {}
  std::shared_ptr<const ObjectTemplate> LoadAsset(const std::string& path, std::string& error) override {
    // This must come before LoadEntry, which answers an entry in the Loading state with a cycle
    // error.
    auto it = cache_.entries_.find(path);
    if (it != cache_.entries_.end() && it->second->state_ == ObjectTemplate::State::Loading)
      return it->second;
    auto loaded = cache_.LoadEntry(path, nullptr);
    if (loaded) return loaded.Value();
    error = loaded.Error().ToString();
    return nullptr;
  }

 private:
  TemplateCache& cache_;
};

TemplateCache::TemplateCache(const ComponentTypes& types, const AssetResolvers* assets)
    : types_(types), assets_(assets), templateAssets_(std::make_unique<TemplateAssets>(*this)) {}

TemplateCache::~TemplateCache() { Clear(); }

void TemplateCache::Clear() {
  // Release first, while every entry is still held here: releasing one may drop the last
  // outside reference to another.
  for (auto& [path, entry] : entries_) entry->Release();
  entries_.clear();
}

void TemplateCache::Forget(const std::string& assetPath) { entries_.erase(assetPath); }

// Ask before calling Load: afterwards a failure that has just happened looks the same as an old
// one.
bool TemplateCache::IsCachedFailure(const std::string& assetPath) const {
  auto it = entries_.find(assetPath);
  return it != entries_.end() && it->second->state_ == ObjectTemplate::State::Failed;
}

SerialResult<TemplateCache::TemplatePtr> TemplateCache::Load(const std::string& assetPath) {
  return LoadEntry(assetPath, nullptr);
}

SerialResult<TemplateCache::TemplatePtr> TemplateCache::LoadText(const std::string& assetPath,
                                                                 std::string text) {
  // An entry still being read stays in place, so LoadEntry reports a cycle instead of starting a
  // second read of the same path.
  auto it = entries_.find(assetPath);
  if (it != entries_.end() && it->second->state_ != ObjectTemplate::State::Loading)
    entries_.erase(it);
  return LoadEntry(assetPath, &text);
}

SerialResult<TemplateCache::TemplatePtr> TemplateCache::LoadEntry(const std::string& assetPath,
                                                                  const std::string* text) {
  if (auto it = entries_.find(assetPath); it != entries_.end()) {
    const Entry& entry = it->second;
    if (entry->state_ == ObjectTemplate::State::Loaded) return TemplatePtr(entry);
    if (entry->state_ == ObjectTemplate::State::Failed) return entry->error_;
    // Only the part of the stack from the repeated file onwards is listed. With loading_ holding
    // S, A, B and `assetPath` A, the message reads "A -> B -> A" and leaves out S.
    std::string chain;
    bool inCycle = false;
    for (const std::string& p : loading_) {
      inCycle = inCycle || p == assetPath;
      if (inCycle) chain += p + " -> ";
    }
    return SerialError{{}, {}, 0, 0, "template cycle: " + chain + assetPath};
  }

  // Files reached through asset fields are on the stack too and count towards this limit. The
  // return comes before an entry is made, so the failure is not cached and the same path can still
  // load from a shorter chain.
  if (loading_.size() >= kMaxTemplateChain) {
    // Each file of the chain names the next: reading on would only deepen the stack.
    return SerialError{{}, {}, 0, 0,
                       Str("templates nested more than ", kMaxTemplateChain, " deep: ", Quote(loading_.front()),
                           " -> ... -> ", Quote(loading_.back()), " -> ", Quote(assetPath))};
  }
  // The entry has to be in the map before the build starts, since references back to this path are
  // looked up there. From the push to the pop below there is no early return; errors travel in
  // `ok` and `error` so that the stack stays balanced.
  auto entry = std::make_shared<ObjectTemplate>(assetPath, types_);
  entries_[assetPath] = entry;
  loading_.push_back(assetPath);

  SerialError error;
  bool ok = true;
  std::string fileText;
  if (text) {
    fileText = *text;
  } else if (std::string resolved = Paths::ResolveAsset(assetPath); !ReadFile(resolved, fileText)) {
    error = SerialError{assetPath, {}, 0, 0, "missing file (cannot open '" + resolved + "')"};
    ok = false;
  }
  if (ok) {
    // `source` and `doc` are declared before the builder and outlive it; it keeps a reference to
    // the first and pointers into the second between its two passes.
    JsonSource source(assetPath, std::move(fileText));
    Json doc;
    ok = source.Parse(doc, error);
    if (ok) {
      entry->store_ = std::make_unique<World>();
      TemplateBuilder builder(types_, assets_, templateAssets_.get(), source, *entry->store_,
                              [this](const std::string& path) { return LoadNested(path); });
      ok = builder.Build(doc, FileStem(assetPath));
      if (ok) {
        entry->isScene_ = builder.IsScene();
        entry->sceneName_ = builder.SceneName();
        entry->height_ = builder.Height();
        entry->objectCount_ = builder.ObjectCount();
        entry->roots_.assign(builder.Roots().begin(), builder.Roots().end());
      } else {
        error = builder.Error();
      }
    }
  }
  // Popped before the result is handled, so that an empty stack below means this was the outermost
  // file.
  loading_.pop_back();

  if (ok) {
    entry->state_ = ObjectTemplate::State::Loaded;
    return TemplatePtr(entry);
  }
  // The entry stays in the map as Failed, so later loads return the stored error without touching
  // the file. Anyone handed it while it was Loading now holds a failed template.
  entry->Release();
  entry->state_ = ObjectTemplate::State::Failed;
  entry->error_ = error;
  // One line per failure: nested failures are part of the outermost file's message.
  if (loading_.empty()) Log::Error(error.ToString());
  return error;
}

// If A nests B and B nests a missing C, B's error says "template 'C': missing file ...". Provided
// that error carries a line or pointer, it passes unchanged into A's error, which then names C and
// not B.
SerialResult<TemplateCache::TemplatePtr> TemplateCache::LoadNested(const std::string& assetPath) {
  auto loaded = LoadEntry(assetPath, nullptr);
  if (loaded) return loaded;
  const SerialError& inner = loaded.Error();
  std::string problem;
  if (inner.file.empty()) problem = inner.problem;  // a cycle or a chain: names its files itself
  else if (inner.line == 0 && inner.pointer.empty())
    problem = Str("template '", Quote(assetPath), "': ", inner.problem);
  else if (inner.problem.starts_with(kNestedFailure))
    problem = inner.problem;  // already names the innermost file that failed; a chain adds nothing
  else
    problem = Str(kNestedFailure, Quote(assetPath), "' failed to load: ", inner.ToString());
  return SerialError{{}, {}, 0, 0, std::move(problem)};
}

SceneObject* TemplateCache::Instantiate(const std::string& assetPath, World& world,
                                        SceneObject* parent) {
  // LoadEntry logs a fresh failure itself but returns a cached one silently, so only the cached
  // case is logged here.
  bool cachedFailure = IsCachedFailure(assetPath);
  auto loaded = Load(assetPath);
  if (!loaded) {
    if (cachedFailure) Log::Error(Str("cannot instantiate: ", loaded.Error().ToString()));
    return nullptr;
  }
  // The qualification is needed because the member function of the same name hides the free one.
  return carvex::Instantiate(*loaded.Value(), world, parent);
}

SerialResult<Scene*> TemplateCache::LoadScene(const std::string& assetPath, World& world,
                                              bool makeActive) {
  bool cachedFailure = IsCachedFailure(assetPath);
  auto loaded = Load(assetPath);
  if (!loaded) {
    if (cachedFailure) Log::Error(Str("cannot load scene: ", loaded.Error().ToString()));
    return loaded.Error();
  }
  const ObjectTemplate& file = *loaded.Value();
  // The load itself succeeded and logged nothing, so this error is logged each time.
  if (!file.IsScene()) {
    SerialError error{assetPath, {}, 0, 0, "not a scene file (it has no \"objects\")"};
    Log::Error(error.ToString());
    return error;
  }
  Scene& scene = world.CreateScene(file.SceneName(), assetPath, false);
  // Taken before the switch below, to be restored at the end.
  Scene& previous = world.ActiveScene();
  // New roots go to the active scene, so the loading scene is active while its objects are
  // made and awakened.
  world.SetActiveScene(scene);
  // All roots are copied before the first is awakened, so code run by one awakening finds the
  // other objects already made.
  ObjectCopier copier(types_);
  std::vector<SceneObject*> roots = copier.CopyDormant(file.Roots(), world, nullptr);
  for (SceneObject* root : roots) world.Awaken(*root);
  // Awakening can run component code that starts unloading the previous scene; the new scene then
  // stays active even without `makeActive`.
  if (!makeActive && !previous.IsUnloading()) world.SetActiveScene(previous);
  return &scene;
}

}  // namespace carvex
