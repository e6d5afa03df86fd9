# The web build (emscripten, WebGL2): configured by `emcmake cmake --preset web` through
# scripts/web/build.sh. It builds the game and the browser shell only: no tests, tools or
# benchmarks (those run natively), no JNI host and no libcurl (the browser's fetch serves).
set(CARVEX_WEB ON)
set(CARVEX_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(CARVEX_BUILD_BENCH OFF CACHE BOOL "" FORCE)
# Every translation unit first sees the few standard-library pieces the web C++ library lacks.
set(_compat ${CMAKE_SOURCE_DIR}/cmake/web/include)
add_compile_options("SHELL:-include ${_compat}/carvex_web_compat.h" -I${_compat}
                    -Wno-deprecated-experimental-coroutine -fexceptions)
add_compile_definitions(CARVEX_NO_HTTP_UPDATER CARVEX_NO_THREADS)
add_link_options(-fexceptions)
# SDL_mixer and SDL_image are linked in (desktop builds load them at run time).
set(CARVEX_LINK_SDL_LIBS ON)
