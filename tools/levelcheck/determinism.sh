#!/usr/bin/env bash
# Plays the same bot run (seed, skill, levels) on two builds of carvex, records its input, then
# replays each build's record on the other build, and compares the traces byte for byte. A
# difference between a Release and a Debug (sanitizer) build would be a floating-point result that
# depends on the optimiser; the diff's first lines say in which frame and which event it begins.
#
#   tools/levelcheck/determinism.sh build/release/src/main/carvex build/debug/src/main/carvex \
#       [--seed 11] [--autoplay-skill 0.7] [--preview-level 28] [--levels 3]
set -u
a=$1
b=$2
shift 2
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0" SDL_AUDIODRIVER=dummy
run() {  # <name> <carvex> <args...>
  local name=$1 exe=$2
  shift 2
  "$exe" --headless --assets "$root" --data-dir "$work/data-$name" --trace "$work/$name.jsonl" "$@" \
    > "$work/$name.out" 2>&1 || { echo "$name: carvex failed:"; tail -5 "$work/$name.out"; exit 1; }
}
args=(--seed 11 --levels 3 "$@")
start=$(date +%s)
run a "$a" --autoplay --record "$work/a.rec" "${args[@]}" &
run b "$b" --autoplay --record "$work/b.rec" "${args[@]}" &
wait
# (A replay takes the same flags; without --autoplay the skill is not used.)
run a-replays-b "$a" --script "$work/b.rec" "${args[@]}" &
run b-replays-a "$b" --script "$work/a.rec" "${args[@]}" &
wait
grep '^carvex: level' "$work/a.out"
status=0
for name in b a-replays-b b-replays-a; do
  if cmp -s "$work/a.jsonl" "$work/$name.jsonl"; then
    echo "same trace: $name ($(wc -l < "$work/$name.jsonl") lines, sha256 $(sha256sum < "$work/$name.jsonl" | cut -c1-16))"
  else
    echo "DIFFERENT trace: $name"
    diff "$work/a.jsonl" "$work/$name.jsonl" | head -6
    status=1
  fi
done
cmp -s "$work/a.rec" "$work/b.rec" && echo "same input record" || { echo "DIFFERENT input records"; status=1; }
echo "($(($(date +%s) - start)) s)"
exit $status
