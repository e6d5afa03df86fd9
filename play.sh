#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts the game on level 1 of the content
# preview (`--preview-level 1`). Extra arguments go to the game after it, so a later
# `--preview-level N` or `--preview TEMPLATE` replaces it (see `./play.sh --help`). Without a
# display the game runs a headless demo.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/deps.sh

cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target carvex

exec ./build/release/src/main/carvex --assets "$PWD" --preview-level 1 "$@"
