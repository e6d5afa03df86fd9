#!/usr/bin/env bash
# The browser build's numbers side by side with the native build's, in one run: download size,
# time to the first frame and to the main scene, frame rate. The browser side runs in headless
# Chromium on SwiftShader (web/test/web_numbers.mjs); the native side is the release build in a
# 540x960 window on Xvfb with Mesa's llvmpipe, as fast as it draws (a counted run: no vsync, no
# limiter).
#
#   scripts/web/numbers.sh [NATIVE_CARVEX] [RUNS]     (default build/release/src/main/carvex, 3 runs)
set -euo pipefail
cd "$(dirname "$0")/../.."
native="${1:-build/release/src/main/carvex}"
runs="${2:-3}"
[ -x "$native" ] || { echo "numbers: no native build at $native (cmake --preset release && cmake --build --preset release)" >&2; exit 1; }
[ -f build/web/site/index.html ] || { echo "numbers: no web site (scripts/web/build.sh)" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "numbers: xvfb-run is missing (apt-get install xvfb)" >&2; exit 1; }

web=$(node web/test/web_numbers.mjs build/web/site "$runs")

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
run_native() {  # frames extra-options... -> seconds of wall time, last stdout line in $data/out
  local frames="$1"; shift
  local t0 t1
  t0=$(date +%s.%N)
  LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$native" --data-dir "$data/d$RANDOM" --window 540x960 --frames "$frames" "$@" >"$data/out" 2>&1
  t1=$(date +%s.%N)
  echo "$t1 - $t0" | bc -l
}
# The frame at which the main scene's level is built, from a trace.
run_native 400 --trace "$data/trace.jsonl" >/dev/null
main_frame=$(grep -m1 '"kind":"level_built"' "$data/trace.jsonl" | sed -E 's/.*"frame":([0-9]+).*/\1/')
# Xvfb's own start is measured with one frame and taken off the others.
one=(); upto=(); play=()
for _ in $(seq "$runs"); do
  one+=("$(run_native 1 --verbose)")
  first_ms=$(grep -o 'first frame done [0-9.]* ms' "$data/out" | grep -o '[0-9.]*' | head -1)
  upto+=("$(run_native "$main_frame")")
  play+=("$(run_native 1800 --autoplay --seed 7)")
done
node - "$web" "$first_ms" "$main_frame" "${one[*]}" "${upto[*]}" "${play[*]}" <<'EOF'
const [web, firstMs, mainFrame, one, upto, play] = process.argv.slice(2);
const w = JSON.parse(web);
const med = (s) => { const v = s.split(' ').map(Number).sort((a, b) => a - b); return v[Math.floor(v.length / 2)]; };
const mb = (n) => (n / 1e6).toFixed(2) + ' MB';
const native = { mainScene: (med(upto) - med(one)) * 1000 + Number(firstMs), fps: 1800 / (med(play) - med(one)) };
const rows = [
  ['download, raw', mb(w.download.raw), 'n/a (installed)'],
  ['download, gzip', mb(w.download.gzip), ''],
  ['first frame, loopback', `${(w.loopback.firstFrameMs / 1000).toFixed(2)} s after navigation`, `${(Number(firstMs) / 1000).toFixed(2)} s after main()`],
  ['main scene, loopback', `${(w.loopback.mainSceneMs / 1000).toFixed(2)} s`, `${(native.mainScene / 1000).toFixed(2)} s (frame ${mainFrame})`],
  ['first frame, 9 Mbit/s 60 ms', `${(w['9mbit_60ms'].firstFrameMs / 1000).toFixed(2)} s`, ''],
  ['main scene, 9 Mbit/s 60 ms', `${(w['9mbit_60ms'].mainSceneMs / 1000).toFixed(2)} s`, ''],
  ['frame rate, the bot at 540x960, full quality (counted run)', `${w.swiftshaderFull.fps.toFixed(1)} fps (SwiftShader)`, `${native.fps.toFixed(1)} fps (llvmpipe)`],
  ['frame work, full quality, median / p99, without the GPU process', `${w.swiftshaderFull.median.toFixed(2)} / ${w.swiftshaderFull.p99.toFixed(2)} ms`, ''],
  ['frame work, full quality, with the GPU process, median / p99', `${w.swiftshaderFull.withGpu.median.toFixed(2)} / ${w.swiftshaderFull.withGpu.p99.toFixed(2)} ms (${w.swiftshaderFull.withGpu.frames} frames)`, `${(1000 / native.fps).toFixed(2)} ms a frame`],
  ['frame rate, the bot on level 1 in real time (quality fitted)', `${w.swiftshader.fps.toFixed(1)} fps`, ''],
  ['frame work in real time, without / with the GPU process, median', `${w.swiftshader.median.toFixed(2)} / ${w.swiftshader.withGpu.median.toFixed(2)} ms`, ''],
];
console.log('| | browser | native |\n|---|---|---|');
for (const r of rows) console.log(`| ${r.join(' | ')} |`);
EOF
