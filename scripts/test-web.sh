#!/usr/bin/env bash
# The browser test: builds the web version (scripts/build-web.sh; the web libraries only the
# first time), installs the test's npm packages into tests/web/node_modules from the lockfile,
# and plays the page in headless chromium on 127.0.0.1 (tests/web/play_test.mjs). Needs the
# default build (its runner draws the pictures the page is compared with).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-web.sh
if [ ! -d tests/web/node_modules/puppeteer-core ] ||
    [ tests/web/package-lock.json -nt tests/web/node_modules/.package-lock.json ]; then
    # Only the driver: puppeteer-core downloads no browser; Debian's chromium is used.
    (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
fi
echo "== browser test"
node tests/web/play_test.mjs
