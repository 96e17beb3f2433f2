#!/usr/bin/env bash
# Builds the game and starts it. Arguments go to the game (see `--help`).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target lodestone
exec ./build/default/app/lodestone "$@"
