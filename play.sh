#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts the game. Extra arguments go to
# the game (see `./play.sh --help`). Without a display the game runs a headless demo.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/deps.sh

cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target carvex

exec ./build/release/src/main/carvex --assets "$PWD" "$@"
