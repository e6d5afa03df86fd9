#!/usr/bin/env bash
# Builds the game in Release for /usr and packs it as a Debian package with CPack.
#   scripts/make_deb.sh [BUILD_DIR]   (default build/package); prints the .deb's path.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/package}"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# Debian's hardening flags (what dpkg-buildflags gives a package) and /usr/games for a game.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DCARVEX_INSTALL_BINDIR=games \
  -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)" \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  -DCARVEX_BUILD_TESTS=OFF -DCARVEX_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" -j "${JOBS:-8}"
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/carvex_*.deb
