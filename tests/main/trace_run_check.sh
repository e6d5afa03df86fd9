#!/usr/bin/env bash
# Plays level 1 headless from a script with a trace, and checks that the trace tells the run:
# its start and end, the level built, the tap's jump, and the knife sticking in a safe spot.
set -eu
carvex=$1
assets=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '# one tap after the level is up\n0.5 tap\n' > "$work/taps.txt"
"$carvex" --headless --assets "$assets" --data-dir "$work/data" --preview-level 1 \
  --script "$work/taps.txt" --trace "$work/trace.jsonl" --frames 240 > "$work/out.txt" 2>&1
status=0
for kind in run_start level_built jump knife_stick run_end; do
  if ! grep -q "\"kind\":\"$kind\"" "$work/trace.jsonl"; then
    echo "trace: no \"$kind\" line"
    status=1
  fi
done
# Every line is one JSON object with the frame, the game time and the kind first.
if grep -vqE '^\{"frame":[0-9]+,"time":[0-9.e+-]+,"kind":"[a-z_]+"' "$work/trace.jsonl"; then
  echo "trace: a line does not start with frame, time and kind"
  status=1
fi
[ $status -eq 0 ] || { echo "--- trace"; cat "$work/trace.jsonl"; }
exit $status
