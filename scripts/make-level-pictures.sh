#!/usr/bin/env bash
# Makes the level pictures the main menu shows on its stage entries and level buttons: each
# level's first frame, drawn by the game itself (`lodestone pictures`), as
# content/pictures/LevelsSS/Lvl<name>.png. Run it again after a level's look changes; the test
# suite fails on a level whose picture no longer shows it.
#
#   scripts/make-level-pictures.sh [NAME...]     (default: every level of the content)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default --target lodestone >/dev/null
levels=()
for name in "$@"; do levels+=(--level "$name"); done
exec ./build/default/app/lodestone pictures --content content "${levels[@]}"
