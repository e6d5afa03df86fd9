#!/usr/bin/env bash
# Installs what is missing, builds the debug preset (AddressSanitizer + UndefinedBehaviorSanitizer)
# and runs every test of every label. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/deps.sh

cmake --preset debug >/dev/null
cmake --build --preset debug -j "$(nproc)"

# Third-party libraries (the JVM, Mesa, SDL's drivers) may leak at exit; the suppressions name
# only those libraries, never our code.
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export SDL_AUDIODRIVER=dummy
# Mesa's software rasteriser on the calling thread: the game runs a test starts then exit with no
# driver threads left for LeakSanitizer's exit check to stop (tests/support/test_main.cpp says why).
export LP_NUM_THREADS=0

ctest --preset debug -j "$(nproc)" "$@"
