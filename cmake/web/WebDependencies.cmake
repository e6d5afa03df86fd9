# The web build's libraries: built once from Debian's source packages by scripts/web/build-libs.sh
# into CARVEX_WEB_PREFIX, and the header-only ones copied there. The targets carry the same names
# as the desktop's packages, so every module's CMake file reads the same on both.
if(NOT CARVEX_WEB_PREFIX)
  message(FATAL_ERROR "CARVEX_WEB_PREFIX must name the folder scripts/web/build-libs.sh filled")
endif()
set(_p ${CARVEX_WEB_PREFIX})
list(APPEND CMAKE_FIND_ROOT_PATH ${_p})
# The modules' own find_package(SDL2... CONFIG) calls land on empty config files: the targets
# below exist already.
foreach(n SDL2 SDL2_image SDL2_ttf SDL2_mixer)
  set(${n}_DIR ${CMAKE_SOURCE_DIR}/cmake/web/config CACHE PATH "" FORCE)
endforeach()

function(_carvex_web_lib name)
  cmake_parse_arguments(ARG "" "" "LIBS;DEPS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${name} SYSTEM INTERFACE ${_p}/include)
  set(files)
  foreach(l ${ARG_LIBS})
    list(APPEND files ${_p}/lib/lib${l}.a)
  endforeach()
  target_link_libraries(${name} INTERFACE ${files} ${ARG_DEPS})
endfunction()

add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
_carvex_web_lib(glm::glm)
_carvex_web_lib(nlohmann_json::nlohmann_json)
_carvex_web_lib(SQLite::SQLite3 LIBS sqlite3)
_carvex_web_lib(ZLIB::ZLIB LIBS z)
_carvex_web_lib(Bullet::Bullet LIBS BulletDynamics BulletCollision LinearMath)
target_include_directories(Bullet::Bullet SYSTEM INTERFACE ${_p}/include/bullet)
_carvex_web_lib(SDL2::SDL2 LIBS SDL2)
_carvex_web_lib(SDL2_image::SDL2_image LIBS SDL2_image DEPS SDL2::SDL2)
_carvex_web_lib(SDL2_ttf::SDL2_ttf LIBS SDL2_ttf freetype DEPS SDL2::SDL2 ZLIB::ZLIB)
target_include_directories(SDL2_ttf::SDL2_ttf SYSTEM INTERFACE ${_p}/include/freetype2)
_carvex_web_lib(SDL2_mixer::SDL2_mixer LIBS SDL2_mixer DEPS SDL2::SDL2)
foreach(t SDL2::SDL2 SDL2_image::SDL2_image SDL2_ttf::SDL2_ttf SDL2_mixer::SDL2_mixer)
  target_include_directories(${t} SYSTEM INTERFACE ${_p}/include/SDL2)
endforeach()
# The renderer includes <epoxy/gl.h>; in the browser a stand-in over the ES 3.0 header.
add_library(PkgConfig::EPOXY INTERFACE IMPORTED GLOBAL)
target_include_directories(PkgConfig::EPOXY SYSTEM INTERFACE ${CMAKE_SOURCE_DIR}/cmake/web/include)

add_library(carvex_glm INTERFACE)
target_link_libraries(carvex_glm INTERFACE glm::glm)
target_compile_definitions(carvex_glm INTERFACE GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL)

# Nothing is looked up through pkg-config in the web build: every library is a target above.
function(pkg_check_modules)
endfunction()
