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

# Says "building…" once, at the first step that really builds something, and keeps the rest of
# the build's output in $log (shown only when the build fails).
log=$(mktemp)
trap 'rm -f "$log"' EXIT
announce() {
  local told="" line
  while IFS= read -r line; do
    printf '%s\n' "$line" >> "$log"
    if [ -z "$told" ] && [[ $line =~ (Building|Linking|Generating|Compiling|Writing|Re-running|Configuring) ]]; then
      echo "building…" >&2
      told=1
    fi
  done
}
# Once configured, ninja configures again by itself when a CMake file changed.
if [ ! -f build/release/build.ninja ]; then
  echo "building…" >&2
  cmake --preset release > "$log" 2>&1 || { cat "$log" >&2; exit 1; }
  : > "$log"
  announce() { cat >> "$log"; }  # said already
fi
set +o pipefail
cmake --build --preset release -j "$(nproc)" --target carvex 2>&1 | announce
built=${PIPESTATUS[0]}
set -o pipefail
if [ "$built" -ne 0 ]; then
  cat "$log" >&2
  exit 1
fi
rm -f "$log"

exec ./build/release/src/main/carvex --assets "$PWD" "$@"
