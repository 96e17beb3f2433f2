#!/usr/bin/env bash
# Checks that includes point down the floors of the code, then builds and runs the whole test
# suite twice: in the default build and under AddressSanitizer + UndefinedBehaviorSanitizer,
# and after the default build's tests checks every level with `lodestone check`.
# Then the browser build and its test in headless chromium (scripts/test-web.sh).
# Exits non-zero on the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --web
# The floors of the code first: a back-arrow fails before anything is built.
echo "== layers"
scripts/check-layers.sh
jobs=$(nproc 2>/dev/null || echo 2)
for preset in default asan; do
  echo "== $preset build"
  cmake --preset "$preset" >/dev/null
  # The default build makes everything (the game and the benchmarks must keep building);
  # the sanitizer build needs only the test program.
  target=()
  [ "$preset" = asan ] && target=(--target lodestone_tests)
  cmake --build --preset "$preset" -j "$jobs" "${target[@]}"
  echo "== $preset tests"
  ctest --preset "$preset" -j "$jobs"
  if [ "$preset" = default ]; then
    # Every level of the content: its shell, its solution's stars against docs/levels.md, no
    # win untouched, each hint alone.
    echo "== levels"
    build/default/app/lodestone check
  fi
done
# The browser last: it compares the page with the default build's pictures.
echo "== web"
LODESTONE_JOBS=$jobs scripts/test-web.sh
