#!/usr/bin/env bash
# Fetches the Debian source packages the web build compiles with emscripten, from the same apt mirror
# the system uses, through a private sources list: the system's apt configuration is never changed.
#
#   scripts/web/fetch-sources.sh CACHE_DIR
#
# Leaves CACHE_DIR/src/<package>-<version>/ unpacked; a package already there is not fetched again.
set -euo pipefail
CACHE="${1:?cache folder}"
PACKAGES=(libsdl2 libsdl2-ttf libsdl2-mixer libsdl2-image freetype bullet sqlite3 zlib)

mkdir -p "$CACHE/src" "$CACHE/apt/lists/partial" "$CACHE/apt/archives/partial"

# The mirror's address, read from the system's own sources (deb822 or one-line form).
mirror=""
for f in /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list /etc/apt/sources.list; do
  [ -f "$f" ] || continue
  mirror=$(awk '/^URIs:/ {print $2; exit} /^deb / {print $2; exit}' "$f")
  case "$mirror" in *security*) mirror="";; esac
  [ -n "$mirror" ] && break
done
if [ -z "$mirror" ]; then
  echo "web: no apt mirror found in /etc/apt" >&2
  exit 1
fi

need=()
for p in "${PACKAGES[@]}"; do
  [ -f "$CACHE/src/.$p.done" ] || need+=("$p")
done
[ ${#need[@]} -eq 0 ] && exit 0

echo "deb-src $mirror bookworm main" > "$CACHE/apt/sources.list"
APT_OPTS=(-o "Dir::Etc::SourceList=$CACHE/apt/sources.list" -o "Dir::Etc::SourceParts=/dev/null"
          -o "Dir::State::Lists=$CACHE/apt/lists" -o "Dir::Cache::Archives=$CACHE/apt/archives"
          -o "Debug::NoLocking=1")
echo "web: fetching source packages: ${need[*]}"
apt-get "${APT_OPTS[@]}" update -q >/dev/null
cd "$CACHE/src"
for p in "${need[@]}"; do
  apt-get "${APT_OPTS[@]}" source -q --download-only "$p" >/dev/null
  dsc=$(ls -t "${p}"_*.dsc | head -1)
  dpkg-source --no-check -x "$dsc" >/dev/null
  touch ".$p.done"
done
