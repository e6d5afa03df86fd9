#!/usr/bin/env bash
# Runs every libFuzzer target of the fuzz build at once for a while (default 600 s each) from its
# committed corpus, then prints one line per target: executions, corpus size, coverage, crashes.
# Crash files land in the output folder; a fixed crash's file belongs in
# tests/fuzz/corpus/<target>/ afterwards, so every test run replays it.
#
#   cmake --preset fuzz && cmake --build --preset fuzz -j 8
#   tests/fuzz/run_long.sh [seconds] [output folder]
set -uo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-600}
out=${2:-/tmp/carvex-fuzz}
bin=build/fuzz/tests/fuzz
mkdir -p "$out"
pids=()
targets=()
for dir in tests/fuzz/corpus/*/; do
  t=$(basename "$dir")
  [ -x "$bin/fuzz_$t" ] || { echo "run_long: no $bin/fuzz_$t (build the fuzz preset)" >&2; exit 2; }
  mkdir -p "$out/$t/corpus" "$out/$t/crashes"
  # -fork keeps going after a crash, so one run finds more than one fault.
  nice -n 10 "$bin/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -artifact_prefix="$out/$t/crashes/" "$out/$t/corpus" "$dir" > "$out/$t/log.txt" 2>&1 &
  pids+=($!)
  targets+=("$t")
done
for p in "${pids[@]}"; do wait "$p"; done
printf '%-14s %12s %10s %8s %8s\n' target execs corpus cov crashes
for t in "${targets[@]}"; do
  log="$out/$t/log.txt"
  # With -fork the parent's lines read "#N: cov: C ft: F corp: K exec/s: E oom/timeout/crash: ..."
  last=$(grep -E '^#[0-9]+: cov:' "$log" | tail -1)
  execs=$(sed -n 's/^#\([0-9]*\):.*/\1/p' <<< "$last")
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<< "$last")
  corp=$(sed -n 's/.* corp: \([0-9]*\).*/\1/p' <<< "$last")
  crashes=$(find "$out/$t/crashes" -type f | wc -l)
  printf '%-14s %12s %10s %8s %8s\n' "$t" "${execs:-?}" "${corp:-?}" "${cov:-?}" "$crashes"
done
