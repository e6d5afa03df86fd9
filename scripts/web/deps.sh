#!/usr/bin/env bash
# Installs what the web build needs from Debian: emscripten, Chromium (for the browser tests),
# dpkg-dev (to unpack source packages), the header-only libraries the game compiles against (GLM,
# nlohmann-json, tweeny: their headers are copied into the web prefix), the native compiler and
# make (SQLite's amalgamation is generated natively), and the test driver from npm. Only what is
# missing.
set -euo pipefail
cd "$(dirname "$0")/../.."
PACKAGES=(emscripten chromium dpkg-dev nodejs npm python3 cmake ninja-build make gcc
          libglm-dev nlohmann-json3-dev libtweeny-dev)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# A node from elsewhere (on PATH before Debian's) is fine: npm comes with it.
if command -v node >/dev/null && command -v npm >/dev/null; then
  missing=("${missing[@]/nodejs}"); missing=("${missing[@]/npm}")
fi
read -r -a missing <<< "${missing[*]:-}"
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "web: installing ${missing[*]}"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
if [ ! -d web/test/node_modules/puppeteer-core ]; then
  (cd web/test && npm ci --no-audit --no-fund --loglevel=error)
fi
