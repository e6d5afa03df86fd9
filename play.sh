#!/usr/bin/env bash
# Installs what is missing, builds the release preset and starts the game the way it boots on a
# phone: the launch set-up, the startup chain, the loading page, then the main scene. Extra
# arguments go to the game (see `./play.sh --help`; `--preview-level N` or `--preview TEMPLATE`
# lay content out for designing). Without a display the bot plays the saved level headless.
# The build is quiet: "building…" once when there is something to build, its output only when
# it fails.
# `./play.sh --web` builds the browser version instead and serves it on 127.0.0.1.
set -euo pipefail
cd "$(dirname "$0")"

if [ "${1:-}" = "--web" ]; then
  shift
  ./scripts/web/build.sh
  exec ./scripts/web/serve.py build/web/site "$@"
fi

./scripts/deps.sh

told=""
building() {
  [ -n "$told" ] || echo "building…" >&2
  told=1
}
quietly() {  # runs a build step, showing its output only when it fails
  local log
  log=$(mktemp)
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    exit 1
  fi
  rm -f "$log"
}
# Once configured, ninja configures again by itself when a CMake file changed.
if [ ! -f build/release/build.ninja ]; then
  building
  quietly cmake --preset release
fi
if ! cmake --build --preset release --target carvex -- -n 2>/dev/null | grep -q "no work to do"; then
  building
  quietly cmake --build --preset release -j "$(nproc)" --target carvex
fi

exec ./build/release/src/main/carvex --assets "$PWD" "$@"
