#include "engine/platform/sdl/keep_libraries_loaded.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CARVEX_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define CARVEX_ASAN 1
#endif

#if defined(CARVEX_ASAN) && defined(__linux__)
#include <dlfcn.h>
#include <link.h>
#endif

namespace carvex {

void KeepLoadedLibrariesForLeakCheck() {
#if defined(CARVEX_ASAN) && defined(__linux__)
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        // The executable and the vDSO have no file name to open again.
        if (info->dlpi_name && info->dlpi_name[0] != '\0') {
          // RTLD_NOLOAD only looks the library up; RTLD_NODELETE then keeps it mapped for good.
          if (void* handle = dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
            dlclose(handle);
        }
        return 0;
      },
      nullptr);
#endif
}

}  // namespace carvex
