/*
 * Teaches the template and scene reader to fill a ResourceManager from data: first the names its
 * mode may be written with, then the component and its two settings.
 */
#include "framework/resource/resource_types.h"

#include "engine/serial/component_types.h"
#include "engine/serial/enum_names.h"
#include "framework/resource/resource_manager.h"

namespace carvex {

void RegisterResourceTypes(ComponentTypes& types) {
  RegisterEnumNames<ResourceMode>({{"Unspecified", ResourceMode::Unspecified},
                                   {"Package", ResourceMode::Package},
                                   {"Updatable", ResourceMode::Updatable},
                                   {"UpdatableWhilePlaying", ResourceMode::UpdatableWhilePlaying}});
  // The fields are reached by member pointer, so both must stay public.
  types.Register<ResourceManager>("ResourceManager", [](Fields<ResourceManager>& f) {
    f.Field("resourceMode", &ResourceManager::resourceMode);
    f.Field("loadsPerFrame", &ResourceManager::loadsPerFrame);
  });
}

}  // namespace carvex
