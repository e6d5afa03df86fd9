#pragma once
// SDL_image for the SDL backends, loaded at run time. It reads and writes PNG files but pulls in
// a dozen libraries for formats the game never uses (TIFF, WebP, JPEG...), and only runs with a
// window read or write images, so it is loaded on the first call instead of linked: headless runs
// never load it. Every call fails cleanly (nothing, -1) when the library is missing.

#include <SDL.h>

namespace carvex::gl {

/// IMG_Load: the image at `file` as a new surface, or nullptr (see ImageError).
SDL_Surface* LoadImage(const char* file);
/// IMG_SavePNG: 0 on success.
int SavePng(SDL_Surface* surface, const char* file);
/// IMG_Init(IMG_INIT_PNG): true when PNG files can be read.
bool InitPngSupport();
/// The reason of the last failure.
const char* ImageError();

}  // namespace carvex::gl
