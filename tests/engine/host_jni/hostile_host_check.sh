#!/usr/bin/env bash
# The game against a hostile host (hostile-host/): it floods messages from two threads and blocks
# in its shutdown hook. The run must win its level, keep its memory and its log bounded, and exit
# within the bridge's bounded wait after the level, not the hook's 30 s.
set -eu
carvex=$1
assets=$2
classes=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/time -f "%e %M" -o "$work/time.txt" "$carvex" --headless --host jvm --classpath "$classes" \
  --assets "$assets" --data-dir "$work/data" --autoplay --levels 1 > "$work/out.txt" 2> "$work/err.txt" &
runner=$!
# The exit begins once the level is over: time it from there.
while kill -0 "$runner" 2>/dev/null && ! grep -q "level 1 " "$work/out.txt" "$work/err.txt"; do sleep 0.1; done
ended=$(date +%s.%N)
status=0
wait "$runner" || status=$?
exit_seconds=$(awk -v a="$ended" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }')
read -r seconds kilobytes < "$work/time.txt" || true
echo "exit $status after $seconds s (the exit took $exit_seconds s), peak $kilobytes KB, $(wc -l < "$work/err.txt") lines on stderr"
fail=0
[ "$status" -eq 0 ] || { echo "the run failed"; fail=1; }
grep -q "level 1 won" "$work/out.txt" "$work/err.txt" || { echo "level 1 was not won"; fail=1; }
awk -v s="$exit_seconds" 'BEGIN { exit !(s < 15) }' || { echo "the exit waited for the hook"; fail=1; }
# A sanitized run peaks near 330 MB, near 850 MB under this flood (the VM's own heap); a queue
# without a bound reached 4 GB in 14 s.
[ "${kilobytes:-0}" -lt 1500000 ] || { echo "memory grew under the flood"; fail=1; }
[ "$(wc -l < "$work/err.txt")" -lt 100 ] || { echo "the log repeats every message"; fail=1; }
grep -q "more like this" "$work/err.txt" || { echo "repeated warnings were not counted"; fail=1; }
grep -q "did not return within 2 s" "$work/err.txt" || { echo "no word of the blocked hook"; fail=1; }
if [ $fail -ne 0 ]; then echo "--- stderr"; head -50 "$work/err.txt"; echo "--- stdout"; tail -5 "$work/out.txt"; fi
exit $fail
