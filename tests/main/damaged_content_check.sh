#!/usr/bin/env bash
# Content that cannot load (a damaged level table) keeps the game on its failure page. The bot
# taps "retry" a few times, then gives up: the run ends by itself with status 1 and one line
# that says why, instead of running forever.
set -u
carvex=$1
assets=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$assets/Assets" "$work/"
for table in "$work"/Assets/Project/DataTables/LevelMapInfo.*; do printf 'garbage\001\002' > "$table"; done
timeout 300 "$carvex" --headless --assets "$work" --data-dir "$work/data" --autoplay --levels 3 > "$work/out.txt" 2>&1
rc=$?
status=0
[ $rc -eq 1 ] || { echo "damaged content: exit status $rc, not 1"; status=1; }
[ "$(grep -c "the bot gives up" "$work/out.txt")" -eq 1 ] || { echo "damaged content: the bot did not give up once"; status=1; }
# The first load and the three retries.
loads=$(grep -c "did not load" "$work/out.txt")
[ "$loads" -eq 4 ] || { echo "damaged content: $loads loads of the table, not 1 + 3 retries"; status=1; }
[ $status -eq 0 ] || cat "$work/out.txt"
exit $status
