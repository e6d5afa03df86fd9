#!/usr/bin/env bash
# Builds the browser version into build/web/site (index.html, carvex.js, carvex.wasm, carvex.data):
# installs emscripten and the rest when missing, builds the libraries once into the cache
# (${XDG_CACHE_HOME:-~/.cache}/carvex/web), then the game.
set -euo pipefail
cd "$(dirname "$0")/../.."
CACHE="${CARVEX_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/carvex/web}"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs:/usr/lib/nodejs}"

scripts/web/deps.sh
scripts/web/fetch-sources.sh "$CACHE"
scripts/web/build-libs.sh "$CACHE"

if [ ! -f build/web/build.ninja ]; then
  emcmake cmake -S . -B build/web -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DCARVEX_WEB_PREFIX="$CACHE/prefix" >/dev/null
fi
cmake --build build/web -j "$(nproc)" --target carvex_web
mkdir -p build/web/site
cp web/index.html build/web/src/main/web/carvex.js build/web/src/main/web/carvex.wasm \
   build/web/src/main/web/carvex.data build/web/site/
ls -l build/web/site | awk 'NR>1 {printf "web: %-12s %9d bytes\n", $9, $5}'
