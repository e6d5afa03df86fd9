#!/usr/bin/env bash
# Runs the executable in a window for 30 frames: it must exit with status 0, print its summary
# and leave a picture of every tenth frame (0, 10, 20) as a numbered sequence.
set -u
carvex=$1
assets=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$carvex" --assets "$assets" --data-dir "$work/data" --frames 30 --verbose --screenshot-every 10 "$work/shots" \
  > "$work/out.txt" 2>&1
status=$?
if [ $status -ne 0 ] || ! grep -q "window run of 30 frames" "$work/out.txt"; then
  echo "window run: exit status $status"
  cat "$work/out.txt"
  exit 1
fi
shots=$(cd "$work/shots" && ls)
if [ "$shots" != "$(printf 'frame_000000.png\nframe_000001.png\nframe_000002.png')" ]; then
  echo "window run: frame pictures are not frame_000000..2.png: $shots"
  exit 1
fi
if [ "$(head -c 8 "$work/shots/frame_000002.png" | od -An -tx1 | tr -d ' ')" != 89504e470d0a1a0a ]; then
  echo "window run: frame_000002.png is not a PNG"
  exit 1
fi
