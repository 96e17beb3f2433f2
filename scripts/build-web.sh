#!/usr/bin/env bash
# Builds the game for the browser into build/web/: index.html, index.js, index.wasm and
# index.data (the content). The libraries it links are built once from Debian's sources into
# a prefix outside the source tree ($LODESTONE_WEB_PREFIX, default
# ${XDG_CACHE_HOME:-~/.cache}/lodestone-web) and reused after that.
#
#   scripts/build-web.sh          then scripts/play-web.sh to play
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/install-deps.sh --web
prefix=${LODESTONE_WEB_PREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/lodestone-web}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
jobs=${LODESTONE_JOBS:-$(nproc 2>/dev/null || echo 2)}
LODESTONE_JOBS=$jobs scripts/web/build-deps.sh "$prefix"

objects="$root/build/web-objects"
# The page's own, smaller copies of the content and the font.
web/page-files.sh "$objects/page"
emcmake cmake -S "$root" -B "$objects" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DLODESTONE_WEB_PREFIX="$prefix" -DLODESTONE_WEB_PAGE_FILES="$objects/page" -DLODESTONE_BUILD_TESTS=OFF -DLODESTONE_BUILD_BENCH=OFF >/dev/null
cmake --build "$objects" -j "$jobs" --target lodestone_web
mkdir -p "$root/build/web"
for f in index.html index.js index.wasm index.data; do
    cp "$objects/app/$f" "$root/build/web/$f"
done
echo "build-web: the page is in build/web/ (scripts/play-web.sh serves it)"
