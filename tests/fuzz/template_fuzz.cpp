// Object templates and scenes as the game reads them, with every component type the game
// registers, so each type's fields are read from whatever the file holds. The first byte picks
// the file kind (low bit: scene) and whether a template that loads is also instantiated into a
// world (next bit); the rest is the file. Nested instances may name the game's real templates
// (the asset root is the project's).
// Rules: no fault; a template that loads has one root; log lines quote outside text short.

#include <cstdint>
#include <string>

#include "engine/core/paths.h"
#include "engine/scene/world.h"
#include "engine/serial/component_types.h"
#include "engine/serial/template_cache.h"
#include "framework/registry/component_registry.h"
#include "fuzz/fuzz_support.h"
#include "game/app/app.h"

namespace {

const carvex::ComponentTypes& Types() {
  static const carvex::ComponentTypes* types = [] {
    auto* t = new carvex::ComponentTypes();
    carvex::RegisterAllTypes(*t);
    return t;
  }();
  return *types;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  carvex::Paths::SetAssetRoot(CARVEX_SOURCE_DIR);
  carvex::fuzz::QuietLog();
  Types();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  carvex::fuzz::QuietSink& log = carvex::fuzz::QuietLog();
  if (size < 1) return 0;
  const bool scene = (data[0] & 1) != 0;
  const bool instantiate = (data[0] & 2) != 0;
  const std::string path = scene ? "Assets/Fuzz/Fuzz.scene" : "Assets/Fuzz/Fuzz.prefab";
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  carvex::TemplateCache cache(Types(), nullptr);
  carvex::SerialResult<carvex::TemplateCache::TemplatePtr> loaded = cache.LoadText(path, std::move(text));
  FUZZ_CHECK(log.longest <= 2048, "a log line quotes outside text short");
  if (!loaded) return 0;
  const carvex::ObjectTemplate& tmpl = *loaded.Value();
  // What a file is comes from its content ("objects" makes a scene), whatever its name says.
  FUZZ_CHECK(tmpl.IsLoaded(), "a file that loads reads as loaded");
  FUZZ_CHECK(tmpl.Roots().size() == 1 || tmpl.IsScene(), "a template has one root");
  if (instantiate && !tmpl.IsScene()) {
    carvex::World world;
    carvex::ComponentRegistry::Of(world).MakeCurrent();
    carvex::Instantiate(tmpl, world);
    world.Step(1.0 / 60.0);
  }
  return 0;
}
