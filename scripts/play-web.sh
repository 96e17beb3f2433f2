#!/usr/bin/env bash
# Serves the browser build (build/web/, from scripts/build-web.sh) and prints its address.
#
#   scripts/play-web.sh [--port PORT] [--bind ADDRESS]
#
# It listens on 127.0.0.1 (this machine only) unless --bind names another address of this
# machine, such as its address on your own network, so that a phone there can play it.
set -euo pipefail
cd "$(dirname "$0")/.."
exec node web/serve.mjs --root build/web "$@"
