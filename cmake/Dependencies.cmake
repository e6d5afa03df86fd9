# Third-party libraries, all from Debian packages. Each module links only what it may use
# (see docs/architecture.md for which folder may include which library).
if(CARVEX_WEB)
  include(${CMAKE_SOURCE_DIR}/cmake/web/WebDependencies.cmake)
  return()
endif()
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(glm REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(GTest)
find_package(benchmark)

# glm's behaviour switches are compile definitions on one interface target so every
# translation unit agrees on them.
add_library(carvex_glm INTERFACE)
target_link_libraries(carvex_glm INTERFACE glm::glm)
target_compile_definitions(carvex_glm INTERFACE GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL)
