#!/usr/bin/env bash
# The browser test (CTest label `web`): plays the web build in headless Chromium. Skipped (exit
# code 77) when the web build, Chromium or the test driver is not there; `./play.sh --web` or
# scripts/web/build.sh makes them.
set -euo pipefail
cd "$(dirname "$0")/../.."
site=build/web/site
if ! ls build/web/src/main/web/carvex.wasm >/dev/null 2>&1 || ! command -v chromium >/dev/null || \
   [ ! -d web/test/node_modules/puppeteer-core ]; then
  echo "web: no web build here (scripts/web/build.sh makes one); skipped"
  exit 77
fi
# Lay the site out again in case the page changed since the last build.
scripts/web/site.py build/web/src/main/web "$site" >/dev/null
exec node web/test/web_test.mjs "$site" "${1:-}"
