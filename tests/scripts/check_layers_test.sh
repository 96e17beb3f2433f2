#!/bin/sh
# The layering check fails on each kind of fault, naming the include at fault, and passes a
# tree that keeps to its floors. Each case builds a small tree with the project's floors.
# Usage: check_layers_test.sh CHECKOUT
set -eu

checkout=$(cd "${1:-"$(dirname "$0")/../.."}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
failures=0

# A fresh tree: the project's floors and a core header to include.
tree() {
  rm -rf "$work/t"
  mkdir -p "$work/t/scripts"
  cp "$checkout/scripts/layers.txt" "$work/t/scripts/"
  put engine/core/object.hpp '#pragma once'
}
# put FILE LINE...: writes the lines to the tree's FILE.
put() {
  f="$work/t/$1"
  shift
  mkdir -p "$(dirname "$f")"
  printf '%s\n' "$@" >"$f"
}

# expect NAME pass|fail [TEXT...]: runs the check; every TEXT must be a line of its report.
expect() {
  name=$1 want=$2
  shift 2
  if sh "$checkout/scripts/check-layers.sh" "$work/t" >"$work/out" 2>&1; then got=pass; else got=fail; fi
  ok=1
  [ "$got" = "$want" ] || ok=0
  for line in "$@"; do grep -qxF -- "$line" "$work/out" || ok=0; done
  if [ $ok = 1 ]; then
    echo "ok: $name"
  else
    echo "FAILED: $name (wanted $want, got $got; wanted lines: $*)"
    sed 's/^/  | /' "$work/out"
    failures=$((failures + 1))
  fi
}

tree
put engine/reflect/type.hpp '#include "engine/core/object.hpp"'
put engine/render/sdl/canvas.hpp '#include <SDL.h>' '#include "engine/render/camera.hpp"'
put engine/render/camera.hpp '#include "engine/core/object.hpp"'
put engine/physics/world.cpp '#include <box2d/box2d.h>'
put engine/sceneio/json.hpp '#  include <nlohmann/json.hpp>'
put game/shared/math.hpp '#include "engine/core/object.hpp"'
put game/ball/ball.cpp '#include "game/shared/math.hpp"' '#include "engine/render/camera.hpp"'
put app/window_game.cpp '#include <SDL.h>' '#include "game/ball/ball.cpp"'
put app/main.cpp '#include "app/window.hpp"'
expect "a tree that keeps to its floors" pass

tree
put engine/core/scenes.cpp '#include "engine/core/object.hpp"' '#include "engine/sceneio/scene_file.hpp"'
expect "a folder including from a floor above" fail \
  "check-layers: engine/core includes from engine/sceneio, a floor above it:" \
  '  engine/core/scenes.cpp:2: #include "engine/sceneio/scene_file.hpp"'

tree
put engine/render/camera.hpp '#include "engine/render/sdl/canvas.hpp"'
expect "the SDL backend is a floor above render" fail \
  "check-layers: engine/render includes from engine/render/sdl, a floor above it:"

tree
put engine/reflect/type.hpp '#include "engine/core/object.hpp"'
put engine/core/game_object.cpp '#include "engine/reflect/type.hpp"'
expect "a loop is printed" fail \
  "check-layers: a loop of folders: engine/core -> engine/reflect -> engine/core" \
  '  engine/core/game_object.cpp:1: #include "engine/reflect/type.hpp"' \
  '  engine/reflect/type.hpp:1: #include "engine/core/object.hpp"'

tree
put engine/core/engine.cpp '#include "game/ball/ball.hpp"'
put game/ui/menu.cpp '#include "app/window.hpp"'
expect "engine/ on game/, game/ on app/" fail \
  "check-layers: engine/ includes from game/:" \
  "check-layers: game/ includes from app/:" \
  '  game/ui/menu.cpp:1: #include "app/window.hpp"'

tree
put engine/render/sprite.cpp '#include <box2d/box2d.h>'
put app/demo.cpp '#include <SDL_ttf.h>'
put game/progress/save.cpp '#include <nlohmann/json.hpp>'
put engine/ui/label.hpp '#include <SDL2/SDL.h>'
expect "library headers outside their folders" fail \
  "check-layers: box2d belongs in engine/physics/ only:" \
  "  engine/render/sprite.cpp:1: #include <box2d/box2d.h>" \
  "  app/demo.cpp:1: #include <SDL_ttf.h>" \
  "  game/progress/save.cpp:1: #include <nlohmann/json.hpp>" \
  "  engine/ui/label.hpp:1: #include <SDL2/SDL.h>"

tree
put engine/gizmo/thing.cpp '#include "engine/core/object.hpp"'
expect "a folder without a floor" fail \
  "check-layers: engine/gizmo has no floor: give it its line in scripts/layers.txt"

[ $failures = 0 ] || { echo "$failures case(s) failed"; exit 1; }
