#!/bin/sh
# Kills the game while it saves, many times over, and counts what a kill costs: a save file
# that no longer reads (a loss) and temporaries left beside it. After the kills one clean save
# runs, which must remove every temporary the kills left.
#
#   scripts/save-kill-run.sh [RUNS] [MODE]
#
# MODE "write" (default) kills `lodestone save write`; "headless" kills a headless run of the
# first level, which saves as it quits. Each kill lands at a random moment in the last part of
# a run, where the save is. Everything happens in a fresh folder under $TMPDIR; nothing talks to
# the network. Not part of the test suite: it takes minutes.
set -eu

runs=${1:-1000}
mode=${2:-write}
root=$(cd "$(dirname "$0")/.." && pwd)
game=${LODESTONE_BIN:-$root/build/default/app/lodestone}
[ -x "$game" ] || { echo "no game at $game (build first, or set LODESTONE_BIN)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/lodestone-kills.XXXXXX")
trap 'rm -rf "$work"' EXIT
export LODESTONE_DATA_DIR="$work/data"
export LODESTONE_CONTENT_DIR="${LODESTONE_CONTENT_DIR:-$root/content}"
mkdir -p "$LODESTONE_DATA_DIR"
save="$LODESTONE_DATA_DIR/SF_1.df"
json="$work/record.json"
printf '{"record": {"MaxLevelPassed": "7"}}\n' >"$json"

# Starts one run in the background; its process id in $pid.
run_once() {
    if [ "$mode" = headless ]; then
        "$game" --headless --scene Lvl1 --frames 60 >/dev/null 2>&1 &
    else
        "$game" save write "$json" "$save" >/dev/null 2>&1 &
    fi
    pid=$!
}

# Clean runs first: a good save to lose, and how long a run takes (the shortest of three, in
# milliseconds).
span_ms=
for _ in 1 2 3; do
    start=$(date +%s%N)
    run_once
    wait "$pid"
    took=$(( ($(date +%s%N) - start) / 1000000 ))
    if [ -z "$span_ms" ] || [ "$took" -lt "$span_ms" ]; then span_ms=$took; fi
done
[ "$span_ms" -ge 1 ] || span_ms=1
"$game" save show "$save" >/dev/null 2>&1 || { echo "the clean run left no good save" >&2; exit 1; }

temporaries() { find "$LODESTONE_DATA_DIR" -maxdepth 1 -name '.SF_1.df.tmp-*' | wc -l; }

lost=0 left=0 killed_in_time=0
i=0
while [ "$i" -lt "$runs" ]; do
    i=$((i + 1))
    before=$(temporaries)
    # A moment between 0.4 and 1.2 of a run's span, in microseconds.
    delay_us=$(( span_ms * 400 + ( $(od -An -N4 -tu4 /dev/urandom) % (span_ms * 800 + 1) ) ))
    run_once
    sleep "$(printf '%d.%06d' $((delay_us / 1000000)) $((delay_us % 1000000)))"
    if kill -9 "$pid" 2>/dev/null; then killed_in_time=$((killed_in_time + 1)); fi
    wait "$pid" 2>/dev/null || true
    if ! "$game" save show "$save" >/dev/null 2>"$work/show.err"; then
        lost=$((lost + 1))
        [ "$lost" -eq 1 ] && echo "after kill $i: $(cat "$work/show.err")" >&2
    fi
    after=$(temporaries)
    [ "$after" -gt "$before" ] && left=$((left + after - before))
done

run_once
wait "$pid"
remaining=$(temporaries)
echo "mode $mode: $runs runs, $killed_in_time killed before they ended, a run takes ${span_ms} ms"
echo "save files that no longer read after a kill: $lost"
echo "temporaries left by the kills: $left; left after the next clean save: $remaining"
[ "$lost" -eq 0 ] && [ "$remaining" -eq 0 ]
