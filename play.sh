#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts the game the way it boots on a
# phone: the launch set-up, the startup chain, the loading page, then the main scene. Extra
# arguments go to the game (see `./play.sh --help`; `--preview-level N` or `--preview TEMPLATE`
# lay content out for designing). Without a display the game runs a headless demo.
# `./play.sh --web` builds the browser version instead and serves it on 127.0.0.1.
set -euo pipefail
cd "$(dirname "$0")"

if [ "${1:-}" = "--web" ]; then
  shift
  ./scripts/web/build.sh
  exec ./scripts/web/serve.py build/web/site "$@"
fi

./scripts/deps.sh

cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target carvex

exec ./build/release/src/main/carvex --assets "$PWD" "$@"
