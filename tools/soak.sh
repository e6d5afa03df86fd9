#!/usr/bin/env bash
# Soak: the bot plays many levels headless in one process under AddressSanitizer, LeakSanitizer
# and UndefinedBehaviorSanitizer (the `soak` preset's optimised build when it is there, else the
# slower Debug build) while this script samples the process's resident memory every few
# seconds. At the end it prints the run's figures: levels played, exit status, sanitizer
# reports, error lines, and resident memory over the run (after a warm-up) with its trend per
# hundred levels.
#
#   cmake --preset soak && cmake --build --preset soak -j 8
#   tools/soak.sh [--levels N] [--interval S] [--warmup-levels W] [--max-growth-mb M]
#                 [--carvex PATH] [--out DIR]
#
# Defaults: 1000 levels, a sample every 5 s, the first 100 levels as warm-up, and a fresh folder
# under /tmp for the output (rss.csv, carvex.out, carvex.err, summary.txt). Exits non-zero when
# the run failed, a sanitizer spoke, an error line was logged, or resident memory grew after the
# warm-up by more than --max-growth-mb (default 32) from the first sample to the last.
set -uo pipefail
cd "$(dirname "$0")/.."

levels=1000
interval=5
warmup=100
max_growth_mb=32
carvex=build/soak/src/main/carvex
[ -x "$carvex" ] || carvex=build/debug/src/main/carvex
out=""
while [ $# -gt 0 ]; do
  case "$1" in
    --levels) levels=$2; shift 2 ;;
    --interval) interval=$2; shift 2 ;;
    --warmup-levels) warmup=$2; shift 2 ;;
    --max-growth-mb) max_growth_mb=$2; shift 2 ;;
    --carvex) carvex=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    *) echo "soak: unknown argument '$1'" >&2; exit 2 ;;
  esac
done
if [ ! -x "$carvex" ]; then
  echo "soak: no executable at $carvex (build the soak or the debug preset first)" >&2
  exit 2
fi
[ -n "$out" ] || out=$(mktemp -d /tmp/carvex-soak.XXXXXX)
mkdir -p "$out"
data="$out/data"
rm -rf "$data"

export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export SDL_AUDIODRIVER=dummy

start=$(date +%s)
# The executable flushes each level's line, so the level count can be read while the run goes on.
"$carvex" --headless --autoplay --levels "$levels" --data-dir "$data" \
  > "$out/carvex.out" 2> "$out/carvex.err" &
pid=$!
echo "seconds,levels,rss_kb" > "$out/rss.csv"
echo "soak: pid $pid, $levels levels, output in $out"
while kill -0 "$pid" 2>/dev/null; do
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null)
  [ -n "$rss" ] || break
  done_levels=$(grep -c '^carvex: level ' "$out/carvex.out" 2>/dev/null)
  echo "$(( $(date +%s) - start )),${done_levels:-0},$rss" >> "$out/rss.csv"
  sleep "$interval"
done
wait "$pid"
status=$?
seconds=$(( $(date +%s) - start ))

played=$(grep -c '^carvex: level ' "$out/carvex.out")
won=$(grep -c '^carvex: level .* won ' "$out/carvex.out")
sanitizer=$(grep -cE 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:' "$out/carvex.err")
errors=$(grep -c '^\[error\]' "$out/carvex.err")
warnings=$(grep -c '^\[warning\]' "$out/carvex.err")

# Resident memory: every sample, and those from the first one at or past the warm-up.
memory=$(awk -F, -v warm="$warmup" '
  NR == 1 { next }
  { n++; if (n == 1 || $3 > peak) peak = $3
    if ($2 >= warm) {
      m++; if (m == 1) { first = $3; firstLevel = $2 }
      last = $3; lastLevel = $2
      if (m == 1 || $3 < lo) lo = $3
      if (m == 1 || $3 > hi) hi = $3
      # least squares of rss over levels for the trend
      sx += $2; sy += $3; sxx += $2 * $2; sxy += $2 * $3 } }
  END {
    if (m < 2) { printf "samples=%d peak_mb=%.1f after_warmup=none\n", n, peak / 1024; exit }
    d = m * sxx - sx * sx; slope = d != 0 ? (m * sxy - sx * sy) / d : 0
    printf "samples=%d peak_mb=%.1f warm_first_mb=%.1f (level %d) warm_last_mb=%.1f (level %d) warm_min_mb=%.1f warm_max_mb=%.1f trend_mb_per_100_levels=%.2f growth_mb=%.1f\n",
      n, peak / 1024, first / 1024, firstLevel, last / 1024, lastLevel, lo / 1024, hi / 1024,
      slope * 100 / 1024, (last - first) / 1024 }' "$out/rss.csv")
growth=$(sed -n 's/.*growth_mb=\([-0-9.]*\).*/\1/p' <<< "$memory")

{
  echo "soak: $played of $levels levels played ($won won) in $seconds s, exit status $status"
  echo "soak: sanitizer reports $sanitizer, error lines $errors, warning lines $warnings"
  echo "soak: memory $memory"
  tail -n 1 "$out/carvex.out"
} | tee "$out/summary.txt"

fail=0
[ "$status" -eq 0 ] || fail=1
[ "$played" -ge "$levels" ] || fail=1
[ "$sanitizer" -eq 0 ] || fail=1
[ "$errors" -eq 0 ] || fail=1
if [ -n "$growth" ] && awk -v g="$growth" -v max="$max_growth_mb" 'BEGIN { exit !(g > max) }'; then
  echo "soak: resident memory grew by $growth MB after the warm-up (more than $max_growth_mb MB)"
  fail=1
fi
[ "$fail" -eq 0 ] && echo "soak: clean" || echo "soak: FAILED (see $out)"
exit "$fail"
