#!/usr/bin/env bash
# Installs the build into a scratch prefix and plays from there, started from another folder and
# without --assets: the installed game must find its own assets, its desktop entry and icons must
# be where desktops look, and the desktop host classes, the manual page and the documents must
# come along.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/carvex share/applications/carvex.desktop share/icons/hicolor/256x256/apps/carvex.png \
         share/icons/hicolor/48x48/apps/carvex.png share/carvex/Assets/Project/Scenes/Launch.scene \
         share/carvex/java/carvex-host.jar share/man/man6/carvex.6.gz share/doc/carvex/copyright \
         share/doc/carvex/changelog.gz; do
  [[ -e "$prefix/$f" ]] || { echo "install_check: $f is missing"; exit 1; }
done
grep -q '^Exec=carvex$' "$prefix/share/applications/carvex.desktop"
cd /
out=$("$prefix/bin/carvex" --headless --frames 30 --verbose --data-dir "$prefix/data" 2>&1)
echo "$out" | tail -1
echo "$out" | grep -q "headless run of 30 frames"
! echo "$out" | grep -qi "cannot load\|not found"
