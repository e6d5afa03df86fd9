# Fuzz targets: one program per input format the game reads from outside (tables, saved records,
# host messages, UTF-16, update replies, templates and scenes, input scripts).
#
# Every target defines LLVMFuzzerTestOneInput. With CARVEX_FUZZ=ON (clang only; the `fuzz`
# preset) the whole build is instrumented for libFuzzer and each target is a libFuzzer program:
#   build/fuzz/tests/fuzz/fuzz_<target> -max_total_time=600 <work dir> tests/fuzz/corpus/<target>
# In the ordinary builds the same entry function is linked with a plain main that replays every
# file of the target's corpus (seeds and the reproducers of faults fuzzing found), so ./test.sh
# runs them under the Debug build's AddressSanitizer and UndefinedBehaviorSanitizer.
option(CARVEX_FUZZ "Build the fuzz targets as libFuzzer programs (clang), instead of the tests" OFF)

if(CARVEX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "CARVEX_FUZZ needs clang (CC=clang CXX=clang++, or the fuzz preset)")
  endif()
  # Coverage for libFuzzer in every library, the sanitizers everywhere. The function-type check
  # is left out: clang 14 cannot assemble its prologue data together with the coverage tables
  # ("Cannot represent a difference across sections").
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function
                      -fno-sanitize-recover=undefined -fno-omit-frame-pointer -O1)
  add_link_options(-fsanitize=address,undefined)
endif()

# carvex_fuzz_target(<name> SOURCES files... LIBS targets...): fuzz_<name> from the sources, with
# its corpus in tests/fuzz/corpus/<name>. Registered with CTest under the label `fuzz`: a replay
# of the corpus in ordinary builds, a libFuzzer run of a few seconds from it in the fuzz build.
function(carvex_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  set(target fuzz_${name})
  set(corpus ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${name})
  add_executable(${target} ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  target_compile_definitions(${target} PRIVATE CARVEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  carvex_warnings(${target})
  if(CARVEX_FUZZ)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    # New inputs and crash files go to folders of the build, never into the committed corpus.
    set(work ${CMAKE_CURRENT_BINARY_DIR}/work/${name})
    file(MAKE_DIRECTORY ${work} ${CMAKE_CURRENT_BINARY_DIR}/artifacts)
    add_test(NAME ${target}
      COMMAND ${target} -max_total_time=5 -timeout=10 -rss_limit_mb=3072 -print_final_stats=1
              -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/artifacts/${name}- ${work} ${corpus})
  else()
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/fuzz/replay_main.cpp)
    add_test(NAME ${target} COMMAND ${target} ${corpus})
  endif()
  set_tests_properties(${target} PROPERTIES LABELS fuzz TIMEOUT 120)
  if(NOT TARGET carvex_fuzz)
    add_custom_target(carvex_fuzz)
  endif()
  add_dependencies(carvex_fuzz ${target})
endfunction()
