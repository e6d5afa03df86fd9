#!/usr/bin/env bash
# Makes docs/images/play.gif: the autoplay bot winning level 1, from the renderer's own frames.
#
#   tools/record-demo.sh [OUT.gif]
#
# A headless run of the bot first finds, in its trace, the frames of its first jump and of its
# tap on the win form's button; the windowed run (SDL's offscreen driver, no display needed) then
# plays the same seed up to just before that tap, writing every 4th frame of the 60 frames/s game
# (15 frames/s). ffmpeg, from apt when it is missing, scales the pictures from the first jump on
# to 270 x 480 and encodes a GIF with a palette of its own, holding the win form for two seconds
# at the end.
#
# Environment: CARVEX (the executable; default build/release/src/main/carvex, built when
# missing), SEED (default 1), WIDTH (default 270), FPS_STEP (frames between pictures, default 4).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=${1:-docs/images/play.gif}
seed=${SEED:-1}
width=${WIDTH:-270}
step=${FPS_STEP:-4}
carvex=${CARVEX:-build/release/src/main/carvex}

if [ ! -x "$carvex" ]; then
  echo "record-demo: building $carvex"
  cmake --preset release > /dev/null
  cmake --build --preset release --target carvex -j "${JOBS:-8}"
fi
if ! command -v ffmpeg > /dev/null; then
  echo "record-demo: installing ffmpeg from apt"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update
  $sudo apt-get install -y --no-install-recommends ffmpeg
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

# 1. Where the run ends: the frame of the bot's first tap on a button after winning level 1.
"$carvex" --assets "$root" --data-dir "$work/data1" --seed "$seed" --headless --autoplay \
  --frames 20000 --levels 2 --trace "$work/trace.jsonl" > "$work/headless.txt"
if ! grep -q '"kind":"level_result","level":1,"won":true' "$work/trace.jsonl"; then
  echo "record-demo: the bot did not win level 1 with seed $seed:" >&2
  cat "$work/headless.txt" >&2
  exit 1
fi
won=$(grep -m1 '"kind":"level_result","level":1' "$work/trace.jsonl" | sed 's/^{"frame":\([0-9]*\).*/\1/')
tap=$(awk -v won="$won" -F'[:,]' '/"kind":"tap","to":"button"/ && $2 > won { print $2; exit }' \
  "$work/trace.jsonl")
if [ -z "$tap" ]; then
  echo "record-demo: no tap on the win form after frame $won" >&2
  exit 1
fi
jump=$(grep -m1 '"kind":"tap","to":"jump"' "$work/trace.jsonl" | sed 's/^{"frame":\([0-9]*\).*/\1/')
frames=$((tap - 1))
# Picture i shows frame i * step + 1: the clip opens on the first one after the first jump (the
# loading page and the HUD fading in come before it).
first=$(((jump + step - 2) / step))
echo "record-demo: first jump at frame $jump, level 1 won at $won, the win form's button tapped at $tap"

# 2. The same run in a window, every ${step}th frame a picture.
"$carvex" --assets "$root" --data-dir "$work/data2" --seed "$seed" --autoplay --window 540x960 \
  --frames "$frames" --screenshot-every "$step" "$work/frames" > "$work/window.txt"
count=$(find "$work/frames" -name 'frame_*.png' | wc -l)
if [ "$count" -lt 10 ]; then
  echo "record-demo: only $count frame pictures were written" >&2
  cat "$work/window.txt" >&2
  exit 1
fi

# 3. The GIF: one palette for the whole clip, then the frames mapped onto it.
fps=$((60 / step))
mkdir -p "$(dirname "$out")"
ffmpeg -loglevel error -y -framerate "$fps" -start_number "$first" -i "$work/frames/frame_%06d.png" \
  -filter_complex "[0:v]scale=${width}:-2:flags=lanczos,tpad=stop_mode=clone:stop_duration=2,split[a][b];[a]palettegen=max_colors=256:stats_mode=full[p];[b][p]paletteuse=dither=bayer:bayer_scale=4:diff_mode=rectangle" \
  -loop 0 "$out"
echo "record-demo: $out, $((count - first)) pictures at $fps frames/s, $(du -k "$out" | cut -f1) KB"
