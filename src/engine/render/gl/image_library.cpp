#include "engine/render/gl/image_library.h"

#include <SDL_image.h>

#include <mutex>

namespace carvex::gl {
namespace {

struct ImageApi {
  decltype(&::IMG_Init) init = nullptr;
  decltype(&::IMG_Load) load = nullptr;
  decltype(&::IMG_SavePNG) savePng = nullptr;
};

// The library once; nullptr when it or one of its functions is missing (SDL_GetError says why).
const ImageApi* Api() {
  static const ImageApi* api = []() -> const ImageApi* {
#if defined(CARVEX_LINK_SDL_LIBS)
    // Linked into the program (a browser build has no shared libraries to load).
    static const ImageApi linked{&::IMG_Init, &::IMG_Load, &::IMG_SavePNG};
    return &linked;
#endif
    void* library = SDL_LoadObject("libSDL2_image-2.0.so.0");
    if (!library) return nullptr;
    static ImageApi loaded;
    loaded.init = reinterpret_cast<decltype(&::IMG_Init)>(SDL_LoadFunction(library, "IMG_Init"));
    loaded.load = reinterpret_cast<decltype(&::IMG_Load)>(SDL_LoadFunction(library, "IMG_Load"));
    loaded.savePng = reinterpret_cast<decltype(&::IMG_SavePNG)>(SDL_LoadFunction(library, "IMG_SavePNG"));
    if (!loaded.init || !loaded.load || !loaded.savePng) return nullptr;
    return &loaded;
  }();
  return api;
}

}  // namespace

SDL_Surface* LoadImage(const char* file) {
  const ImageApi* api = Api();
  return api ? api->load(file) : nullptr;
}

int SavePng(SDL_Surface* surface, const char* file) {
  const ImageApi* api = Api();
  return api ? api->savePng(surface, file) : -1;
}

bool InitPngSupport() {
  const ImageApi* api = Api();
  return api && (api->init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
}

const char* ImageError() { return Api() ? SDL_GetError() : "SDL2_image (libSDL2_image-2.0.so.0) is not installed"; }

}  // namespace carvex::gl
