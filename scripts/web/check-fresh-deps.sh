#!/usr/bin/env bash
# Shows that scripts/web/deps.sh brings what the web build's libraries step needs on a machine
# that lacks the header-only packages: in a private mount namespace, /usr and dpkg's database get
# a throw-away overlay, libglm-dev, nlohmann-json3-dev and libtweeny-dev are purged there, then
# deps.sh runs and build-libs.sh copies the headers into a scratch prefix. Nothing outside the
# namespace changes (apt's download cache aside). Needs root and overlayfs.
#
#   scripts/web/check-fresh-deps.sh
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
if [ "$(id -u)" -ne 0 ]; then echo "check-fresh-deps: needs root (mount namespace, overlays)" >&2; exit 1; fi
work=$(mktemp -d /tmp/carvex-fresh-deps-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work"/{usr_up,usr_work,dpkg_up,dpkg_work} "$work/cache/prefix"
# Every library but the header-only ones counts as built: only the headers step runs.
for l in zlib sqlite3 sdl2 freetype sdl2_ttf sdl2_mixer sdl2_image bullet; do touch "$work/cache/prefix/.$l.done"; done
unshare -m --propagation private bash -euo pipefail -c '
  work="$1"; repo="$2"
  mount -t overlay overlay -o "lowerdir=/usr,upperdir=$work/usr_up,workdir=$work/usr_work" /usr
  mount -t overlay overlay -o "lowerdir=/var/lib/dpkg,upperdir=$work/dpkg_up,workdir=$work/dpkg_work" /var/lib/dpkg
  dpkg --purge --force-depends libglm-dev nlohmann-json3-dev libtweeny-dev >/dev/null 2>&1 || true
  for h in glm nlohmann tweeny; do
    if [ -e "/usr/include/$h" ]; then echo "check-fresh-deps: /usr/include/$h is still there" >&2; exit 1; fi
  done
  echo "check-fresh-deps: GLM, nlohmann-json and tweeny removed in the namespace"
  "$repo/scripts/web/deps.sh" >"$work/deps.log" 2>&1 || { tail -5 "$work/deps.log"; exit 1; }
  grep "^web: installing" "$work/deps.log" || true
  "$repo/scripts/web/build-libs.sh" "$work/cache"
  for h in glm nlohmann tweeny; do [ -d "$work/cache/prefix/include/$h" ] || { echo "check-fresh-deps: no $h headers" >&2; exit 1; }; done
  echo "check-fresh-deps: deps.sh installed them and the headers step copied them"
' _ "$work" "$repo"
