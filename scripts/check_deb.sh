#!/usr/bin/env bash
# Builds the .deb (scripts/make_deb.sh), checks it with lintian (no error, no warning), unpacks
# it with dpkg -x into a fresh folder and plays level 1 headless from there, started from / with
# no --assets: the packaged game must find its own assets and win. A tool to run before a
# release, not a test (a Release build and CPack take a few minutes; lintian comes from apt).
#   scripts/check_deb.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
deb=$(scripts/make_deb.sh "${1:-build/package}" | tail -1)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
if command -v lintian >/dev/null; then
  # No overrides: the package is clean as it is.
  lint=$(lintian --fail-on error,warning "$deb" 2>&1) || { echo "$lint"; echo "check_deb: lintian found faults"; exit 1; }
  echo "check_deb: lintian: no errors, no warnings"
else
  echo "check_deb: lintian is not installed (apt-get install lintian); the package was not linted"
fi
dpkg -x "$deb" "$root"
echo "check_deb: $deb unpacked into $root"
for f in usr/games/carvex usr/share/carvex/Assets/Project/Scenes/Launch.scene \
         usr/share/applications/carvex.desktop usr/share/icons/hicolor/256x256/apps/carvex.png \
         usr/share/man/man6/carvex.6.gz usr/share/doc/carvex/copyright usr/share/doc/carvex/changelog.gz; do
  [[ -e "$root/$f" ]] || { echo "check_deb: $f is missing from the package"; exit 1; }
done
cd /
out=$(SDL_AUDIODRIVER=dummy "$root/usr/games/carvex" --headless --autoplay --levels 1 --data-dir "$root/data" 2>&1)
echo "$out"
echo "$out" | grep -q "level 1 won" || { echo "check_deb: the unpacked game did not win level 1"; exit 1; }
if echo "$out" | grep -qi "cannot load\|not found"; then echo "check_deb: something was not found"; exit 1; fi
echo "check_deb: the unpacked game found its assets and won level 1"
