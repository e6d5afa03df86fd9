#!/usr/bin/env bash
# Runs the executable in a window for 30 frames: it must exit with status 0 and print its summary.
set -u
carvex=$1
assets=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$carvex" --assets "$assets" --data-dir "$work/data" --frames 30 > "$work/out.txt" 2>&1
status=$?
if [ $status -ne 0 ] || ! grep -q "window run of 30 frames" "$work/out.txt"; then
  echo "window run: exit status $status"
  cat "$work/out.txt"
  exit 1
fi
