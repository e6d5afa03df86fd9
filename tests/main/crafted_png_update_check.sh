#!/usr/bin/env bash
# A crafted release on the tests' update server: one texture of the loading page replaced by a
# 74-byte PNG whose header says 60000 x 60000 (a decoder would allocate 14 GB for it). The game
# downloads and installs it like any file; the windowed start after that refuses the image by its
# header with one warning, draws on, and stays small.
set -u
carvex=$1
assets=$2
publish=$3
server=$4
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
status=0
mkdir -p "$work/src"
cp -r "$assets/Assets" "$work/src/"
star=Assets/Project/Textures/UI/Star.png
printf '\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\xea\x60\0\0\xea\x60\x08\x06\0\0\0\x12\x34\x56\x78\0\0\0\x11IDAT\x78\x9c\x63\x60\x18\x05\xa3\x60\x14\x0c\x77\0\0\0\0\0\0\0\0\0\0\0\0\0\0IEND\xae\x42\x60\x82' \
  > "$work/src/$star"
[ "$(stat -c %s "$work/src/$star")" -eq 74 ] || { echo "the crafted PNG is not 74 bytes"; exit 1; }
"$publish" --assets "$work/src" --out "$work/release" --version 2 --url http://127.0.0.1/ > "$work/publish.txt" 2>&1 ||
  { echo "publishing failed"; cat "$work/publish.txt"; exit 1; }
"$server" --root "$work/release" --port 0 > "$work/server.txt" 2>&1 &
pid=$!
for _ in $(seq 100); do grep -qs "version address" "$work/server.txt" && break; sleep 0.1; done
url=$(sed -n 's/.*version address \(.*\)$/\1/p' "$work/server.txt")
[ -n "$url" ] || { echo "the update server did not start"; cat "$work/server.txt"; exit 1; }

# Headless frames run as fast as they can: a level played to its end waits for the update first.
"$carvex" --headless --assets "$assets" --data-dir "$work/data" --update-url "$url" --autoplay --levels 1 \
  > "$work/update.txt" 2>&1 || { echo "the updating run failed"; status=1; }
grep -q "resource version 2 installed" "$work/data/carvex.log" "$work/update.txt" ||
  { echo "the release was not installed"; tail -20 "$work/data/carvex.log"; status=1; }

/usr/bin/time -f "%M" -o "$work/kb.txt" "$carvex" --assets "$assets" --data-dir "$work/data" --update-url "$url" \
  --window 540x960 --frames 90 --screenshot "$work/shot.png" > "$work/window.txt" 2>&1 ||
  { echo "the windowed run failed"; status=1; }
warnings=$(grep -c "Star.png cannot be loaded (the PNG announces 60000 x 60000 pixels" "$work/window.txt")
[ "$warnings" -eq 1 ] || { echo "$warnings warnings about the crafted PNG, not one"; status=1; }
[ -s "$work/shot.png" ] || { echo "no picture was drawn"; status=1; }
kb=$(tail -1 "$work/kb.txt")
echo "windowed run with the crafted PNG: peak $kb KB"
[ "$kb" -lt 1500000 ] || { echo "the run grew to $kb KB"; status=1; }
[ $status -eq 0 ] || { echo "--- windowed run"; tail -20 "$work/window.txt"; }
exit $status
