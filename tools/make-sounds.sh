#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes the game's sounds into assets/sounds/ with sox: the shot's whoosh, the hit's thud,
# the miss's fall, the new best's chime, the button pop and the loopable menu tune. Mono 22050 Hz 16-bit; -R keeps the noise repeatable.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/assets/sounds"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"

fmt=(-r 22050 -c 1 -b 16)
make() { sox -R -n "${fmt[@]}" "$@"; }

# swoosh (0.35 s): a band of noise sweeping down from 2.4 kHz as the arrow leaves, with a thin hiss.
make "$tmp/band.wav" synth 0.35 pinknoise lowpass 600 synth 0.35 sine amod 2400/600 \
    highpass 200 lowpass 5000 fade h 0.15 0.35 0.19
make "$tmp/hiss.wav" synth 0.35 whitenoise vol 0.12 highpass 3500 fade h 0.1 0.35 0.22
sox -R -m -v 1 "$tmp/band.wav" -v 1 "$tmp/hiss.wav" "${fmt[@]}" "$out/swoosh.wav" norm -3

# impact (0.25 s): a falling low thump, a wooden knock and a short crunch of straw.
make "$tmp/thump.wav" synth 0.25 sine 150/48 fade l 0.002 0.25 0.23
make "$tmp/knock.wav" synth 0.25 sine 430/300 fade l 0.001 0.07 0.068 vol 0.5
make "$tmp/crunch.wav" synth 0.25 brownnoise lowpass 2500 highpass 150 fade l 0.001 0.12 0.115 vol 0.8
sox -R -m -v 0.6 "$tmp/thump.wav" -v 0.6 "$tmp/knock.wav" -v 0.6 "$tmp/crunch.wav" "${fmt[@]}" "$out/impact.wav" norm -2

# miss (0.3 s): a soft falling whiff of air and a low, sagging tone: nothing struck.
make "$tmp/whiff.wav" synth 0.3 pinknoise highpass 300 lowpass 1800 fade h 0.02 0.3 0.2 vol 0.5
make "$tmp/sag.wav" synth 0.3 sine 330/150 fade h 0.01 0.3 0.22 vol 0.7
sox -R -m -v 1 "$tmp/whiff.wav" -v 1 "$tmp/sag.wav" "${fmt[@]}" "$out/miss.wav" norm -4

# new_best (0.9 s): four plucked notes rising C5 E5 G5 C6, the last one ringing, a little shimmer.
chime=()
i=0
for n in C5 E5 G5 C6; do
    start=$(awk -v i="$i" 'BEGIN { printf "%.3f", i * 0.11 }')
    len=$(awk -v i="$i" 'BEGIN { printf "%.3f", 0.9 - i * 0.11 }')
    make "$tmp/chime$i.wav" synth "$len" pluck "$n" fade 0 "$len" 0.2 pad "$start"
    chime+=(-v 0.5 "$tmp/chime$i.wav")
    i=$((i + 1))
done
sox -R -m "${chime[@]}" "${fmt[@]}" "$out/new_best.wav" reverb 20 50 40 norm -3

# click (0.12 s): a soft, quickly falling pop.
make "$tmp/pop.wav" synth 0.12 sine 900/420 fade h 0.003 0.12 0.11
make "$tmp/tick.wav" synth 0.12 triangle 1800 fade l 0.001 0.03 0.029 vol 0.2
sox -R -m -v 1 "$tmp/pop.wav" -v 1 "$tmp/tick.wav" "${fmt[@]}" "$out/click.wav" norm -6

# menu_music (10 s): C - Am - F - G at 96 beats a minute, plucked arpeggios, a bass and a tune.
# The tails that ring past the end are folded back onto the start, so the loop has no seam.
beat=0.625
bars=4
notes=()
note() { # note BAR BEAT PITCH LENGTH VOLUME: one plucked note; BAR from 0, BEAT from 1 (3.5 is an off-beat)
    local start
    start=$(awk -v b="$1" -v t="$2" -v s="$beat" 'BEGIN { printf "%.4f", (b * 4 + t - 1) * s }')
    local file="$tmp/note${#notes[@]}.wav"
    make "$file" synth "$4" pluck "$3" fade 0 "$4" 0.05 vol "$5" pad "$start"
    notes+=(-v 1 "$file")
}
arpeggio() { # arpeggio BAR PITCH...: one pitch on every eighth of the bar
    local bar=$1 i=0
    shift
    for n in "$@"; do
        note "$bar" "$(awk -v i="$i" 'BEGIN { print 1 + i / 2 }')" "$n" 1.2 0.22
        i=$((i + 1))
    done
}
arpeggio 0 C3 G3 C4 E4 G4 E4 C4 G3
arpeggio 1 A2 E3 A3 C4 E4 C4 A3 E3
arpeggio 2 F2 C3 F3 A3 C4 A3 F3 C3
arpeggio 3 G2 D3 G3 B3 D4 B3 G3 D3
bass=(C2 A1 F1 G1)
for bar in 0 1 2 3; do
    note "$bar" 1 "${bass[$bar]}" 1.4 0.45
    note "$bar" 3 "${bass[$bar]}" 1.2 0.35
done
melody=(
    "0 1 E5" "0 2 G5" "0 3 E5" "0 3.5 D5" "0 4 C5"
    "1 1 C5" "1 2 E5" "1 3 A5" "1 4 G5"
    "2 1 A5" "2 2 G5" "2 3 F5" "2 3.5 E5" "2 4 F5"
    "3 1 D5" "3 2 E5" "3 3 D5" "3 4 B4"
)
for m in "${melody[@]}"; do
    read -r bar at pitch <<<"$m"
    note "$bar" "$at" "$pitch" 1.0 0.3
done

length=$(awk -v s="$beat" -v n="$bars" 'BEGIN { printf "%.4f", s * 4 * n }')
sox -R -m "${notes[@]}" "$tmp/mix.wav" lowpass 5000 pad 0 1.5 reverb 35 50 60 norm -4
sox "$tmp/mix.wav" "$tmp/head.wav" trim 0 "$length"
sox "$tmp/mix.wav" "$tmp/tail.wav" trim "$length"
sox -R -m -v 1 "$tmp/head.wav" -v 1 "$tmp/tail.wav" "${fmt[@]}" "$out/menu_music.wav" trim 0 "$length" norm -2

for f in swoosh impact miss new_best click menu_music; do
    printf '%s.wav %s s\n' "$f" "$(soxi -D "$out/$f.wav")"
done
