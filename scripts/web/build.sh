#!/usr/bin/env bash
# Builds the browser version into build/web/site (index.html naming carvex.<hash>.js, .wasm and
# .data, the service worker, the manifest and icons, .gz copies): installs emscripten and the rest
# when missing, builds the libraries once into the cache (${XDG_CACHE_HOME:-~/.cache}/carvex/web),
# then the game, then lays out the site (scripts/web/site.py).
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
cmake --build build/web -j "${CARVEX_WEB_JOBS:-$(nproc)}" --target carvex_web
scripts/web/site.py build/web/src/main/web build/web/site
