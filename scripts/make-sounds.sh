#!/usr/bin/env bash
# Makes every sound of the game (content/audio/*.ogg) from nothing but sox's synthesizer:
# the interface and play effects, and the level music (a few short pieces of pads, plucked
# arpeggios, bass and, for the lively ones, drums). Run it again after changing a recipe
# below and commit the files it writes; the build only reads them.
#
# Every file is mono, 22050 Hz Ogg Vorbis, brought to one of two loudness levels (effects a
# little louder than music, which plays under them) so that no sound jumps out.
#
# Usage: scripts/make-sounds.sh [OUT_DIR]   (default: content/audio of this checkout)
# Needs: sox with its Ogg Vorbis format (Debian: sox libsox-fmt-base).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/content/audio}"
command -v sox >/dev/null || { echo "make-sounds: sox is missing (apt-get install sox libsox-fmt-base)" >&2; exit 2; }
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

rate=22050
fx_rms=-18   # dBFS, effects
music_rms=-22

# Synthesises into $work/$1.wav: sox -n with the rest of the arguments as the effects chain.
syn() {
    local name=$1
    shift
    sox -q -n -r "$rate" -c 1 "$work/$name.wav" "$@"
}

# Brings $1 (a wav in $work) to RMS level $2 dBFS without clipping and writes $out/$3.ogg at
# quality $4.
finish() {
    local src="$work/$1.wav" target=$2 dst="$out/$3.ogg" quality=$4
    local rms peak gain
    rms=$(sox "$src" -n stats 2>&1 | awk '/RMS lev dB/ {print $4}')
    peak=$(sox "$src" -n stats 2>&1 | awk '/Pk lev dB/ {print $4}')
    gain=$(awk -v t="$target" -v r="$rms" -v p="$peak" 'BEGIN { g = t - r; if (p + g > -1) g = -1 - p; printf "%.2f", g }')
    sox -q "$src" -r "$rate" -c 1 -C "$quality" "$dst" gain "$gain"
    echo "make-sounds: $(basename "$dst") ($(soxi -D "$dst" | cut -c1-5) s, rms $target dB)"
}

# Joins wav files of $work (names after the first) into $work/$1.wav.
join() {
    local name=$1
    shift
    local files=()
    for f in "$@"; do files+=("$work/$f.wav"); done
    sox -q "${files[@]}" "$work/$name.wav"
}

# --- effects -------------------------------------------------------------------------------------
# Pitches are semitones from A4 (%0 = 440 Hz, %3 = C5, %-9 = C4).

# Interface: a soft tick for buttons, a paper whoosh for page turns, a dull double buzz for
# "not yet".
syn Click synth 0.07 sine %15 sine mix %22 fade q 0.002 0.07 0.06 lowpass 5000
finish Click $fx_rms Click 3
syn Swipe synth 0.38 pinknoise fade q 0.08 0.38 0.26 sinc 700-5000 tremolo 9 25
finish Swipe $fx_rms Swipe 3
syn err1 synth 0.11 square %-14 gain -6 fade q 0.005 0.11 0.03 lowpass 1400
syn err2 synth 0.2 square %-17 gain -6 fade q 0.005 0.2 0.12 lowpass 1200
syn gap synth 0.04 sine 0 vol 0
join Error err1 gap err2
finish Error $fx_rms Error 3
syn Pop synth 0.09 sine 500:1100 fade q 0.003 0.09 0.07
finish Pop $fx_rms Pop 3

# Play: the magnet taking hold, a spring snapping, the teleporter, a laser, the explosion, a
# star, the goal and the death.
syn Grab synth 0.18 sine 330:660 sine mix 495:990 fade q 0.01 0.18 0.12 tremolo 30 30
finish Grab $fx_rms Grab 3
syn snap synth 0.05 whitenoise fade q 0.001 0.05 0.045 highpass 2000
syn twang synth 0.5 pluck %-21 fade q 0.001 0.5 0.4 bend 0,-500,0.4
sox -q -m -v 0.5 "$work/snap.wav" -v 0.5 "$work/twang.wav" "$work/SpringBreak.wav"
finish SpringBreak $fx_rms SpringBreak 3
syn Teleport synth 0.7 sine 300:1600 sine mix 450:2400 fade q 0.05 0.7 0.3 tremolo 18 60 phaser 0.8 0.74 3 0.4 0.5 -t
finish Teleport $fx_rms Teleport 3
syn Laser synth 0.32 square 1800:180 gain -6 fade q 0.005 0.32 0.1 lowpass 3500 echo 0.8 0.6 40 0.3
finish Laser $fx_rms Laser 3
syn boom synth 1.4 brownnoise fade q 0.005 1.4 1.3 lowpass 500 overdrive 8
syn thump synth 0.4 sine 90:35 fade q 0.002 0.4 0.35
sox -q -m -v 0.45 "$work/boom.wav" -v 0.4 "$work/thump.wav" "$work/Explosion.wav" gain -3 reverb 40
finish Explosion $fx_rms Explosion 3
syn s1 synth 0.07 pluck %27 fade q 0.001 0.07 0.03
syn s2 synth 0.07 pluck %31 fade q 0.001 0.07 0.03
syn s3 synth 0.07 pluck %34 fade q 0.001 0.07 0.03
syn s4 synth 0.4 pluck %39 fade q 0.001 0.4 0.3
join star s1 s2 s3 s4
sox -q "$work/star.wav" "$work/Star.wav" gain -6 reverb 50 50 60
finish Star $fx_rms Star 3
syn w1 synth 0.14 pluck %3 fade q 0.002 0.14 0.05
syn w2 synth 0.14 pluck %7 fade q 0.002 0.14 0.05
syn w3 synth 0.14 pluck %10 fade q 0.002 0.14 0.05
syn w4 synth 1.2 pluck %15 pluck mix %10 pluck mix %7 fade q 0.002 1.2 0.9
join win w1 w2 w3 w4
sox -q "$work/win.wav" "$work/Win.wav" gain -6 reverb 50 50 70
finish Win $fx_rms Win 3
syn d1 synth 0.22 triangle %-2 fade q 0.01 0.22 0.08 lowpass 2000
syn d2 synth 0.22 triangle %-5 fade q 0.01 0.22 0.08 lowpass 2000
syn d3 synth 0.8 triangle %-9 triangle mix %-10 fade q 0.01 0.8 0.6 lowpass 1500 tremolo 6 40
join death d1 d2 d3
sox -q "$work/death.wav" "$work/Death.wav" gain -6 reverb 40
finish Death $fx_rms Death 3

# Abilities: time slowing down, speeding up, passing through walls.
syn SlowMo synth 0.6 sine 700:180 sine mix 1050:270 fade q 0.02 0.6 0.3 tremolo 8 40
finish SlowMo $fx_rms SlowMo 3
syn SpeedUp synth 0.35 sawtooth 200:900 gain -6 fade q 0.01 0.35 0.15 lowpass 2500
finish SpeedUp $fx_rms SpeedUp 3
syn PassWall synth 0.7 sine %5 sine mix %5.3 sine mix %12 fade q 0.1 0.7 0.4 chorus 0.6 0.9 50 0.4 0.25 2 -t
finish PassWall $fx_rms PassWall 3

# --- level music ---------------------------------------------------------------------------------

# One bar of a chord: a pad, an arpeggio over the chord, a bass line and (with drums) a kick and
# hats. $1 name, $2 beat seconds, $3 chord (three semitone offsets from A4), $4 arpeggio pattern
# (eight indexes 0..5 into the chord and the chord an octave up), $5 bass style (pluck, pulse,
# hold), $6 drums (0 or 1).
bar() {
    local name=$1 beat=$2 pattern=$4 bass=$5 drums=$6
    read -r a b c <<<"$3"
    local len eighth
    len=$(awk -v t="$beat" 'BEGIN { printf "%.4f", 4 * t }')
    eighth=$(awk -v t="$beat" 'BEGIN { printf "%.4f", t / 2 }')
    syn "${name}_pad" synth "$len" sine %$((a - 12)) sine mix %$((b - 12)) sine mix %$((c - 12)) \
        fade q 0.25 "$len" 0.35 tremolo 0.5 20
    local tones=("$a" "$b" "$c" $((a + 12)) $((b + 12)) $((c + 12))) notes=() i=0
    for k in $pattern; do
        syn "${name}_n$i" synth "$eighth" pluck %${tones[$k]} fade q 0.002 "$eighth" 0.05
        notes+=("${name}_n$i")
        i=$((i + 1))
    done
    join "${name}_arp" "${notes[@]}"
    case $bass in
        pluck)
            syn "${name}_bass" synth "$len" pluck %$((a - 24)) fade q 0.005 "$len" 0.5 ;;
        pulse)
            for j in 0 1 2 3; do syn "${name}_b$j" synth "$beat" square %$((a - 24)) fade q 0.005 "$beat" 0.1 lowpass 600; done
            join "${name}_bass" "${name}_b0" "${name}_b1" "${name}_b2" "${name}_b3" ;;
        hold)
            syn "${name}_bass" synth "$len" triangle %$((a - 24)) fade q 0.3 "$len" 0.4 lowpass 500 ;;
    esac
    local layers=(-v 0.3 "$work/${name}_pad.wav" -v 0.38 "$work/${name}_arp.wav" -v 0.32 "$work/${name}_bass.wav")
    if [ "$drums" = 1 ]; then
        local krest hrest
        krest=$(awk -v t="$beat" 'BEGIN { printf "%.4f", t - 0.16 }')
        hrest=$(awk -v t="$eighth" 'BEGIN { printf "%.4f", t - 0.03 }')
        syn "${name}_k" synth 0.16 sine 110:40 fade q 0.002 0.16 0.12 pad 0 "$krest"
        syn "${name}_hsil" synth "$eighth" sine 0 vol 0
        syn "${name}_h" synth 0.03 whitenoise fade q 0.001 0.03 0.025 highpass 6000 pad 0 "$hrest"
        join "${name}_kb" "${name}_k" "${name}_k" "${name}_k" "${name}_k"
        join "${name}_hb" "${name}_hsil" "${name}_h" "${name}_hsil" "${name}_h" "${name}_hsil" "${name}_h" "${name}_hsil" "${name}_h"
        layers+=(-v 0.35 "$work/${name}_kb.wav" -v 0.12 "$work/${name}_hb.wav")
    fi
    sox -q -m "${layers[@]}" "$work/$name.wav"
}

# A piece: $1 file name, $2 beats a minute, $3 times through the progression, $4 bass style,
# $5 drums, then the chords (each "a b c"); the arpeggio patterns take turns bar by bar.
piece() {
    local name=$1 bpm=$2 rounds=$3 bass=$4 drums=$5
    shift 5
    local beat
    beat=$(awk -v b="$bpm" 'BEGIN { printf "%.4f", 60 / b }')
    local patterns=("0 1 2 3 4 3 2 1" "0 2 1 3 2 4 3 5" "3 2 1 0 1 2 3 4" "0 1 2 1 3 2 4 5")
    local bars=() n=0
    for ((r = 0; r < rounds; r++)); do
        for chord in "$@"; do
            bar "${name}_bar$n" "$beat" "$chord" "${patterns[$((n % 4))]}" "$bass" "$drums"
            bars+=("${name}_bar$n")
            n=$((n + 1))
        done
    done
    join "${name}_raw" "${bars[@]}"
    local total
    total=$(soxi -D "$work/${name}_raw.wav")
    sox -q "$work/${name}_raw.wav" "$work/$name.wav" gain -4 reverb 45 50 80 fade t 1 "$total" 2.5
    finish "$name" $music_rms "$name" 1
}

# Chords as semitones from A4: C major = -9 -5 -2, A minor = 0 3 7 (A4 C5 E5), and so on.
C="-9 -5 -2" Dm="-7 -4 0" Em="-5 -2 2" F="-4 0 3" G="-2 2 5" Am="0 3 7" Bb="1 5 8" D="-7 -3 0"
Cm="-9 -6 -2" Ab="-13 -9 -6" Fm="-4 -1 3" Gm="-2 1 5" Eb="-6 -2 1" Bdim="2 5 8"

piece MrTH 100 3 pluck 0 "$C" "$Am" "$F" "$G"          # the fallback: warm and plain
piece BgCalm 84 2 hold 0 "$Am" "$F" "$C" "$G"           # background: slow pads
piece LowDrift 80 2 hold 0 "$Dm" "$G" "$Dm" "$C"        # low: quiet and open
piece MidStroll 104 3 pluck 0 "$F" "$Dm" "$Bb" "$C"     # medium: fits low and high
piece HighRun 138 4 pulse 1 "$Em" "$C" "$G" "$D"        # high: quick, with drums
piece DangerPulse 150 4 pulse 1 "$Cm" "$Ab" "$Fm" "$G"  # danger: minor and driving
piece LongFields 96 5 pluck 0 "$G" "$Em" "$C" "$D"      # long default pieces
piece LongTides 92 5 pluck 1 "$Bb" "$Gm" "$Eb" "$F"
