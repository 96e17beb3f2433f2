#!/usr/bin/env bash
# Installs the Debian packages Lodestone builds and tests with. Quick and silent when
# everything is already there, so every command in the README can call it first.
# SDL2 (with its text and picture libraries) draws the window and SDL2_mixer plays its sound;
# libvorbis reads the sound files and sox (scripts/make-sounds.sh) makes them; Xvfb and xdotool let the
# window tests play the game as a person would on a machine without a display.
# With --fuzz it also installs clang 14 and its libFuzzer runtime, for the fuzz preset.
# With --web it also installs what the browser build and its test need: emscripten, the tools
# that fetch Debian's sources of the web libraries, the font tools that cut the page's font
# down, chromium, and node with npm.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  nlohmann-json3-dev libglm-dev libfmt-dev libcli11-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libbox2d-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev fonts-dejavu-core
  libsdl2-mixer-dev libvorbis-dev sox libsox-fmt-base
  xvfb xdotool
)
for arg in "$@"; do
  case "$arg" in
    --fuzz) packages+=(clang-14 libclang-rt-14-dev) ;;
    --web)
      packages+=(emscripten dpkg-dev chromium python3-fonttools)
      # A node of another origin will do as well as Debian's.
      command -v node >/dev/null || packages+=(nodejs)
      command -v npm >/dev/null || packages+=(npm)
      ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
