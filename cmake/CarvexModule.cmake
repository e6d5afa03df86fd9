# carvex_module(<layer> <name> [DEPS targets...] [PRIVATE_DEPS targets...] [NOT_ON_WEB files...])
#
# One static library per source folder: src/<layer>/<name>/*.cpp becomes carvex_<layer>_<name>.
# Keeping modules apart means a module builds and tests on its own, and its link line states
# exactly which other modules and libraries it uses.
function(carvex_module layer name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;NOT_ON_WEB" ${ARGN})
  set(target carvex_${layer}_${name})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(CARVEX_WEB)
    # Files the browser build leaves out (they need threads or libraries a page has not).
    foreach(f ${ARG_NOT_ON_WEB})
      list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${f})
    endforeach()
    list(REMOVE_ITEM ARG_DEPS carvex_framework_web)
  endif()
  if(sources)
    add_library(${target} STATIC ${sources})
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${target} ${scope} ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${target} ${scope} ${ARG_DEPS})
  if(ARG_PRIVATE_DEPS)
    if(sources)
      target_link_libraries(${target} PRIVATE ${ARG_PRIVATE_DEPS})
    else()
      target_link_libraries(${target} INTERFACE ${ARG_PRIVATE_DEPS})
    endif()
  endif()
  if(sources)
    carvex_warnings(${target})
  endif()
  set_property(GLOBAL APPEND PROPERTY CARVEX_${layer}_MODULES ${target})
endfunction()

# Warnings for our own code; third-party headers come in as system includes.
function(carvex_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # g++ 12 at -O3 reports overlapping copies inside std::string that cannot happen
    # (GCC bug 105329); the warning is off for that compiler only.
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(CARVEX_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Adds every sub-folder of the current folder that has a CMakeLists.txt, in the order given
# first, then the rest alphabetically.
function(carvex_add_module_dirs)
  set(ordered ${ARGN})
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      list(FIND ordered ${child} found)
      if(found EQUAL -1)
        list(APPEND ordered ${child})
      endif()
    endif()
  endforeach()
  foreach(child ${ordered})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# carvex_layer(<layer>): the layer's umbrella target carvex_<layer>, linking all its modules.
function(carvex_layer layer)
  get_property(mods GLOBAL PROPERTY CARVEX_${layer}_MODULES)
  add_library(carvex_${layer} INTERFACE)
  target_link_libraries(carvex_${layer} INTERFACE ${mods})
endfunction()

# carvex_test(<name> [LABEL label] LIBS targets...): one GoogleTest program from the .cpp files of
# the current folder, registered with CTest under the given label.
function(carvex_test name)
  cmake_parse_arguments(ARG "" "LABEL" "LIBS;SOURCES" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT ARG_SOURCES)
    message(STATUS "carvex_test(${name}): no sources yet, skipped")
    return()
  endif()
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} carvex_test_support GTest::gtest GTest::gmock)
  carvex_warnings(${name})
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    PROPERTIES LABELS ${ARG_LABEL}
    DISCOVERY_TIMEOUT 60)
endfunction()
