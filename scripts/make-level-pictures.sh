#!/usr/bin/env bash
# Makes the level pictures the main menu shows on its stage entries and level buttons: one small
# picture of each level's first frame, drawn by the game itself, as
# content/pictures/LevelsSS/Lvl<name>.png. Run it again after a level's look changes; levels
# without a scene get no picture (the menu then keeps its plain panel).
#
#   scripts/make-level-pictures.sh [WIDTHxHEIGHT]     (default 144x256, the phone's 9:16)
set -euo pipefail
cd "$(dirname "$0")/.."
size="${1:-144x256}"
cmake --preset default >/dev/null
cmake --build --preset default --target lodestone >/dev/null
game=./build/default/app/lodestone
out=content/pictures/LevelsSS
mkdir -p "$out"
# The levels' own save goes to a throwaway folder, never into the player's.
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
for scene in content/scenes/Lvl*.json; do
    name="$(basename "$scene" .json)"
    [ "$name" = Lvl0 ] && continue
    LODESTONE_DATA_DIR="$data" "$game" --headless --scene "$name" --frames 1 --window "$size" \
        --screenshot "$out/$name.png" >/dev/null
    echo "$out/$name.png"
done
